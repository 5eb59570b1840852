/*
 * Drives the connection, cycle and about dialogs as real widgets and checks their layout, their
 * fields and what they do to the document. The connection, text and about suites are mere aliases
 * of DocTest, while CycleDialog adds a loaded log and a dialog that stays open after the command
 * that set it up has ended. Where a dialog runs modally, the input is queued with a zero-delay
 * timer before DoModal(), since DoModal() returns only once the dialog is closed. Message boxes
 * are counted by a recorder that must be in scope before the action that raises them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QValidator>
#include <functional>
#include <memory>
#include <thread>

#include "DocTestSupport.h"
#include "ModalBoxes.h"
#include "app/CAboutDlg.h"
#include "app/CCycleDlg.h"
#include "app/CServerConnectionDlg.h"
#include "matchdata/CLog3DManager.h"
#include "qtglue/DialogUnits.h"
#include "support/MessageBoxRecorder.h"
#include "support/TextsFit.h"

namespace {

using ConnectionDialog = DocTest;
using DialogTexts = DocTest;
using AboutBox = DocTest;

// Each dialog is made afresh inside the ScopedAppFont scope, so a failure names one dialog in one
// font and no layout is carried over from the font before.
TEST_F(DialogTexts, EveryTextFitsItsWidget) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    } dialogs[] = {
        {"connection",
         [] {
             // The fields are filled while the pointer still has the concrete type; the return
             // converts it to unique_ptr<QDialog>, through which they can't be reached.
             auto dlg = std::make_unique<CServerConnectionDlg>();
             dlg->m_strServer = "localhost";
             dlg->m_nChannel = 6000;
             dlg->m_nTimeout = 5;
             return dlg;
         }},
        {"cycle",
         [] {
             // The widest numbers the labels and the edit hold.
             auto dlg = std::make_unique<CCycleDlg>();
             dlg->m_nMax = 19999;
             dlg->m_nCycle = 19999;
             dlg->m_strFrom = "0";
             dlg->m_strTo = "19999";
             return dlg;
         }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
    };
    for (const TextFont& font : kTextFonts) {
        const ScopedAppFont scoped(font);
        for (const auto& d : dialogs) {
            SCOPED_TRACE(std::string(d.name) + " in the " + font.name + " font");
            const std::unique_ptr<QDialog> dlg = d.make();
            // Showing the dialog activates its layout, so the picture and the clipping check see
            // final widget sizes.
            dlg->show();
            SaveWindowPicture(*dlg, std::string("dialog-") + d.name + "-" + font.name);
            EXPECT_THAT(ClippedTexts(*dlg), testing::IsEmpty());
        }
    }
}

// The icon 20 units in and 18 down, drawn there; the texts start to its right, the version 51
// units in and level with its top; nothing is drawn to its left.
TEST_F(AboutBox, ShowsTheIconAtItsPlaceAndTheTextsBesideIt) {
    for (const TextFont& font : kTextFonts) {
        SCOPED_TRACE(font.name);
        const ScopedAppFont scoped(font);
        CAboutDlg about;
        about.show();
        // mapTo() turns the label's own origin into dialog coordinates, the system that the dialog
        // units and the grabbed picture below are compared in.
        const QRect icon(about.m_labelIcon->mapTo(&about, QPoint(0, 0)), about.m_labelIcon->size());
        EXPECT_EQ(icon.topLeft(), QPoint(DialogUnitsX(about, 20), DialogUnitsY(about, 18)));
        EXPECT_EQ(icon.size(), QSize(CAboutDlg::kIconSize, CAboutDlg::kIconSize));
        const QImage picture = about.grab().toImage();
        picture.save(QString::fromStdString((TestOutputDir() / (std::string("about-icon-") + font.name + ".png")).string()));
        const QRgb background = about.palette().color(QPalette::Window).rgb();
        // Counts the pixels that differ from the window colour. QRect's right() and bottom() are
        // inclusive, hence the <=: a rectangle from 0 with width 10 has right() 9 and covers
        // columns 0 to 9.
        const auto drawn = [&](const QRect& r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += picture.pixel(x, y) == background ? 0 : 1;
            return n;
        };
        // Position and size alone would pass for an empty label, so more than a third of the
        // icon's area must really be painted.
        EXPECT_GT(drawn(icon), icon.width() * icon.height() / 3);
        // The strip is icon.left() wide, so its last column is the one just before the icon.
        EXPECT_EQ(drawn(QRect(0, 0, icon.left(), picture.height())), 0);
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            // findChildren() returns the icon's label too, and that one can't lie to the right of
            // itself.
            if (label == about.m_labelIcon) continue;
            EXPECT_GT(label->mapTo(&about, QPoint(0, 0)).x(), icon.right()) << label->text().toStdString();
        }
        const QPoint version = about.m_labelVersion->mapTo(&about, QPoint(0, 0));
        EXPECT_NEAR(version.x(), DialogUnitsX(about, 51), 1);
        EXPECT_EQ(version.y(), icon.top());
    }
}

TEST_F(ConnectionDialog, OpensWithTheFieldsAndOkTakesTheEditsBack) {
    CServerConnectionDlg dlg;
    dlg.m_strServer = "localhost";
    dlg.m_nChannel = 6000;
    dlg.m_nTimeout = 5;
    // Queued now, run by the event loop inside DoModal(). The edits must already hold the members'
    // values by then; the Return key then closes the dialog, without which DoModal() would not
    // come back.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.m_editServer->text(), "localhost");
        EXPECT_EQ(dlg.m_editChannel->text(), "6000");
        EXPECT_EQ(dlg.m_editTimeout->text(), "5");
        dlg.m_editServer->setText("10.0.0.7");
        // The blanks are deliberate: the number must still come back as 6010.
        dlg.m_editChannel->setText(" 6010 ");
        dlg.m_editTimeout->setText("30");
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IdOk);
    EXPECT_EQ(dlg.m_strServer, "10.0.0.7");
    EXPECT_EQ(dlg.m_nChannel, 6010);
    EXPECT_EQ(dlg.m_nTimeout, 30);
    EXPECT_EQ(dlg.windowTitle(), "Server Connection setup");
}

// Each row has one bad field and one good one, so the message can be pinned to the bad one. The
// rows 10000, -1, 1 and 31 lie one step outside the ranges 0 to 9999 and 2 to 30.
TEST_F(ConnectionDialog, OkRejectsValuesOutOfRangeOrNoNumber) {
    const struct {
        const char* channel;
        const char* timeout;
        const char* message;
    } cases[] = {
        {"10000", "5", "Please enter an integer between 0 and 9999."},
        {"-1", "5", "Please enter an integer between 0 and 9999."},
        {"60x", "5", "Please enter an integer."},
        {"", "5", "Please enter an integer."},
        {"6000", "1", "Please enter an integer between 2 and 30."},
        {"6000", "31", "Please enter an integer between 2 and 30."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " / " + c.timeout);
        CServerConnectionDlg dlg;
        // The server edit gets a valid "new", yet the member must still be "old" afterwards: a
        // rejected number keeps the server name from being taken over as well.
        dlg.m_strServer = "old";
        dlg.m_nChannel = 6000;
        dlg.m_nTimeout = 5;
        dlg.show();
        dlg.m_editServer->setText("new");
        dlg.m_editChannel->setText(c.channel);
        dlg.m_editTimeout->setText(c.timeout);
        MessageBoxRecorder boxes;
        dlg.OnOK();
        // Fatal on purpose, because the next line reads the first box.
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.m_strServer, "old");
    }
    // Cancel closes without a check.
    CServerConnectionDlg dlg;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.m_editChannel->setText("99999");
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IdCancel);
}

// The excess is cut and not refused: 300 letters go in and 255 come back. Channel and timeout get
// valid numbers because OK takes no server name while a number is rejected.
TEST_F(ConnectionDialog, ServerNameIsLimitedTo255Characters) {
    CServerConnectionDlg dlg;
    dlg.show();
    dlg.m_editChannel->setText("6000");
    dlg.m_editTimeout->setText("5");
    dlg.m_editServer->setText(QString(300, 'a'));
    dlg.OnOK();
    EXPECT_EQ(dlg.m_strServer, std::string(255, 'a'));
}

// A document whose Goto Cycle command hands its dialog's set-up to a dialog the test shows.
class CycleDoc : public CTavrinoxDoc {
public:
    // Not owned. It must be set before OnGotoCycle() runs, as RunCycleDialog() uses it without a
    // check.
    CCycleDlg* shown = nullptr;

protected:
    // Copies the set-up field by field, so a further field that the command fills in has to be
    // added here to reach the shown dialog. Cancel goes back at once, which ends the command while
    // the other dialog stays usable.
    int RunCycleDialog(CCycleDlg& dialog) override {
        shown->m_pDocument = dialog.m_pDocument;
        shown->m_nMin = dialog.m_nMin;
        shown->m_nMax = dialog.m_nMax;
        shown->m_nCycle = dialog.m_nCycle;
        shown->m_strFrom = dialog.m_strFrom;
        shown->m_strTo = dialog.m_strTo;
        return platform::IdCancel;
    }
};

// A cycle dialog over a loaded 100-cycle log, set up by the Goto Cycle command.
class CycleDialog : public DocTest {
protected:
    // The order matters: the log must be loaded before cycle 12 can be chosen, and the command
    // reads the current cycle when it fills in the dialog, which is shown only after that.
    void SetUp() override {
        DocTest::SetUp();
        ASSERT_TRUE(doc_.OnOpenDocument(FixturePath("s1_v1.rcg")));
        doc_.GotoCycle(12);
        doc_.shown = &dlg_;
        doc_.OnGotoCycle();
        dlg_.show();
    }
    const CLog3DManager& store() { return *doc_.GetLogManager(); }
    // Sends the focus-out event straight to the edit, so the handler has finished on return and no
    // window needs real focus.
    void LeaveEdit() {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dlg_.m_editCycle, &out);
    }

    // The document is declared before the dialog and so outlives it, which m_pDocument in the
    // dialog relies on.
    CycleDoc doc_;
    CCycleDlg dlg_;
};

// Cycles are counted as the heads-up display counts them: by their index, 0 to 99 here.
TEST_F(CycleDialog, OpensAtTheCurrentCycleOfTheWholeRange) {
    EXPECT_EQ(dlg_.windowTitle(), "Cycle Selection");
    EXPECT_EQ(dlg_.m_Slider->minimum(), 0);
    EXPECT_EQ(dlg_.m_Slider->maximum(), 99);
    EXPECT_EQ(dlg_.m_Slider->value(), 12);
    EXPECT_EQ(dlg_.m_editCycle->text(), "12");
    EXPECT_EQ(dlg_.m_labelFrom->text(), "0");
    EXPECT_EQ(dlg_.m_labelTo->text(), "99");
    // Opening the dialog must not move the playback.
    EXPECT_EQ(store().m_nCursor, 12);
}

TEST_F(CycleDialog, DraggingMovesThePlaybackAtOnceClickingTheChannelOnlyTheThumb) {
    // With the slider down, setSliderPosition() counts as a drag and emits sliderMoved(); this
    // stands in for holding the mouse button.
    dlg_.m_Slider->setSliderDown(true);
    dlg_.m_Slider->setSliderPosition(30);
    EXPECT_EQ(store().m_nCursor, 30);
    EXPECT_EQ(dlg_.m_editCycle->text(), "30");
    dlg_.m_Slider->setSliderPosition(99);
    EXPECT_EQ(store().m_nCursor, 99);
    EXPECT_EQ(dlg_.m_editCycle->text(), "99");
    dlg_.m_Slider->setSliderPosition(55);
    dlg_.m_Slider->setSliderDown(false);
    EXPECT_EQ(store().m_nCursor, 55);
    EXPECT_EQ(dlg_.m_nCycle, 55);

    // A click far right in the channel pages the thumb on; the playback stays.
    QTest::mouseClick(dlg_.m_Slider, Qt::LeftButton, {}, QPoint(dlg_.m_Slider->width() - 3, dlg_.m_Slider->height() / 2));
    EXPECT_GT(dlg_.m_Slider->value(), 55);
    EXPECT_EQ(store().m_nCursor, 55);
    EXPECT_EQ(dlg_.m_editCycle->text(), "55");
    // A jump by action changes the slider's value without a drag, so the playback stays at 55 here
    // too.
    dlg_.m_Slider->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(store().m_nCursor, 55);
}

TEST_F(CycleDialog, LeavingTheEditMovesTrackbarAndPlaybackTogether) {
    // The rows build on each other, as one dialog serves them all: the last three expect 99
    // because the third row went there. The value 100 is refused silently, while 30000 and the
    // empty text raise a box.
    const struct {
        const char* typed;
        int slider, cursor;
        std::size_t boxes;
    } cases[] = {
        {"40", 40, 40, 0},     // in range
        {"40", 40, 40, 0},     // where the thumb already is
        {"99", 99, 99, 0},     // the range's end is the log's last cycle
        {"100", 99, 99, 0},    // a cycle number beyond the log moves nothing
        {"30000", 99, 99, 1},  // no cycle number at all
        {"", 99, 99, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // setText() bypasses the edit's validator, which is how texts that could not be typed get
        // in.
        dlg_.m_editCycle->setText(c.typed);
        MessageBoxRecorder boxes;
        LeaveEdit();
        EXPECT_EQ(boxes.count(), c.boxes);
        EXPECT_EQ(dlg_.m_Slider->value(), c.slider);
        EXPECT_EQ(store().m_nCursor, c.cursor);
    }
    QString minus = "-3";
    int at = 0;
    // Invalid, unlike Intermediate, makes the edit refuse the keystroke, so a minus can't be typed
    // at all.
    EXPECT_EQ(dlg_.m_editCycle->validator()->validate(minus, at), QValidator::Invalid);
}

TEST_F(CycleDialog, EscapeClosesWithCancelAndKeepsTheMoves) {
    // The fixture has already shown the dialog without a modal loop; it is hidden so that
    // DoModal() can open it again.
    dlg_.hide();
    QTimer::singleShot(0, &dlg_, [&] {
        dlg_.m_Slider->setSliderDown(true);
        dlg_.m_Slider->setSliderPosition(70);
        dlg_.m_Slider->setSliderDown(false);
        QTest::keyClick(&dlg_, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg_.DoModal(), platform::IdCancel);
    // Cancel does not go back to the starting cycle 12, since the drag moved the playback as it
    // happened.
    EXPECT_EQ(store().m_nCursor, 70);
}

// The agents' delivery thread may have something to say: no widget is made off the
// user-interface thread, so the text goes to the terminal.
TEST_F(DialogTexts, AMessageFromAnotherThreadGoesToTheTerminal) {
    ModalBoxes boxes;
    testing::internal::CaptureStderr();
    int answer = 0;
    std::thread delivery([&] { answer = platform::MessageBox("No Sound Pointer !!!", "Tavrinox", platform::MbOk); });
    // The join makes the answer and the output complete before they are read below.
    delivery.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tavrinox: No Sound Pointer !!!\n");
    EXPECT_EQ(answer, platform::IdOk);
}

}  // namespace
