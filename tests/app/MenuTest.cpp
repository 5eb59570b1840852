/*
 * Runs the whole application and works its main menu by command id, by menu item and by
 * accelerator, then checks the item states, the playback store, the scene options and the agents.
 * Item states are refreshed when a menu drops down, so ExpectItems() updates the owning menus
 * before it reads them. Effects on the agents arrive through the world's messages, so they are
 * polled under the world's lock. Commands that open a modal dialog block until it closes; a timer
 * queued beforehand answers it. Some tests destroy the application and start it again to see what
 * was kept.
 */
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QTest>
#include <QPrinter>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>

#include "ModalBoxes.h"
#include "MonitorSupport.h"
#include "OwnDisplay.h"
#include "app/CCycleDlg.h"
#include "app/CAboutDlg.h"
#include "app/CTavrinoxMenu.h"
#include "scene/CStadiumScene.h"
#include "support/MessageBoxRecorder.h"

namespace {

struct Expected {
    int id;
    bool enabled;
    bool checked;
};

// Command ids as ItemsOf() and Execute() take them; the tests below use further ids in place.
constexpr int kOpen = 57601, kStart = 32781, kStop = 32782, kBackward = 32805, kRewind = 32783, kStep = 32790,
              kStepBack = 32796, kAccelerate = 32791, kDecelerate = 32792, kGoto = 32793, kSave = 57603;

// Each command's state as its menu item shows it once its menu has dropped down.
void ExpectItems(CTavrinoxMenu& menu, const std::vector<Expected>& expected, const char* phase) {
    // The ASSERT in this loop leaves only this helper, and the calling test goes on with its next
    // step.
    for (const Expected& e : expected) {
        // A command can have several items, and each of them must show the same state.
        const std::vector<QAction*>& items = menu.ItemsOf(e.id);
        ASSERT_FALSE(items.empty()) << e.id;
        for (QAction* item : items) {
            // An action's owners may include widgets that are not menus; the cast passes over
            // those. Without the update the item would still show the state from the last time its
            // menu was opened.
            for (QObject* owner : item->associatedObjects())
                if (auto* popup = qobject_cast<QMenu*>(owner)) menu.UpdateMenu(popup);
            EXPECT_EQ(item->isEnabled(), e.enabled) << phase << ": " << item->text().toStdString();
            EXPECT_EQ(item->isChecked(), e.checked) << phase << ": " << item->text().toStdString();
        }
    }
}

}  // namespace

class MenuTest : public MonitorTest {
protected:
    void TypeOutOfRangeInGotoCycle();
    // Looked up through app on each call, so it stays right after a test resets app and starts
    // again; between the two it must not be called.
    CTavrinoxMenu& Menu() { return *app->GetMainFrame()->GetMenu(); }
    int Option(int n) { return View()->m_Scene.m_RenderOptions[n]; }
    // Waits until every player shows the flag the director relayed to it.
    bool PlayersSee(int CAgentPlayer::*flag, int value) {
        // The lock is taken anew for each try and released in between, so the agents can go on
        // handling messages while this waits. The flag is a pointer to member, which lets one
        // helper poll any int field of the players.
        return PumpUntil([&] {
            std::lock_guard lock(View()->m_World.GetLock());
            for (const auto& player : View()->m_pPlayers)
                if ((*player).*flag != value) return false;
            return true;
        });
    }
};

// Goes through three phases, no log, loaded and playing forward, and lists the expected state of
// the playback items in each. While playing, the step, rewind and goto items are disabled and stop
// and the speed items enabled; loaded but stopped, it is the other way round.
TEST_F(MenuTest, PlaybackItemsFollowTheStore) {
    ASSERT_TRUE(Start({}));
    ExpectItems(Menu(),
                {{kOpen, true, false}, {kStart, false, false}, {kStop, false, false}, {kBackward, false, false},
                 {kRewind, false, false}, {kStep, false, false}, {kStepBack, false, false}, {kAccelerate, false, false},
                 {kDecelerate, false, false}, {kGoto, false, false}, {kSave, false, false}},
                "no log");
    // A disabled command is refused by Execute() as well, not just greyed in the menu.
    EXPECT_FALSE(Menu().Execute(kStart));

    ASSERT_TRUE(app->GetDocument()->OnOpenDocument(FixturePath("s1_v1.rcg")));
    ExpectItems(Menu(),
                {{kStart, true, false}, {kBackward, true, false}, {kRewind, true, false}, {kStep, true, false},
                 {kStepBack, true, false}, {kGoto, true, false}, {kStop, false, false}, {kAccelerate, false, false},
                 {kDecelerate, false, false}},
                "loaded");
    ASSERT_TRUE(Menu().Execute(kStep));
    EXPECT_EQ(Store()->m_nCursor, 1);

    // trigger() takes the path of a user's click and does nothing on a disabled action; the check
    // just above has brought the item to its enabled state.
    Menu().ItemsOf(kStart).front()->trigger();
    EXPECT_EQ(Store()->m_bPlaying, 1);
    ExpectItems(Menu(),
                {{kStart, false, true}, {kBackward, true, false}, {kStop, true, false}, {kAccelerate, true, false},
                 {kDecelerate, true, false}, {kRewind, false, false}, {kStep, false, false}, {kStepBack, false, false},
                 {kGoto, false, false}},
                "playing forward");
    ASSERT_TRUE(Menu().Execute(kStop));
    EXPECT_EQ(Store()->m_bPlaying, 0);

    // Ctrl+S has no command behind it.
    ASSERT_NE(Menu().Accelerator("Ctrl+S"), nullptr);
    Menu().Accelerator("Ctrl+S")->trigger();
    EXPECT_FALSE(Menu().Execute(kSave));
}

TEST_F(MenuTest, RenderOptionItemsSwitchTheSceneAndTellTheDirector) {
    ASSERT_TRUE(Start({}));
    const int boundingBox = 32801, debugFrameRate = 32777, score = 32775, autoZoom = 32815;

    // The score starts switched on, so the first trigger turns it off.
    Menu().ItemsOf(score).front()->trigger();
    EXPECT_EQ(Option(OPT_SCORE), 0);
    ExpectItems(Menu(), {{score, true, false}}, "score off");

    // This item and the debug item share OPT_DEBUG_FRAME_RATE, so one trigger ticks both. Only
    // this one also sends the flag to the players.
    Menu().ItemsOf(boundingBox).front()->trigger();
    EXPECT_EQ(Option(OPT_DEBUG_FRAME_RATE), 1);
    ExpectItems(Menu(), {{boundingBox, true, true}, {debugFrameRate, true, true}}, "boxes on");
    EXPECT_TRUE(PlayersSee(&CAgentPlayer::m_bBoundingBox, 1));
    // The debug item flips the same option without telling the players.
    ASSERT_TRUE(Menu().Execute(debugFrameRate));
    ExpectItems(Menu(), {{boundingBox, true, false}, {debugFrameRate, true, false}}, "frame rate off");
    // The flag is already 1, so PlayersSee() alone would succeed at once. The pause gives a
    // wrongly sent message time to arrive first.
    PumpFor(300);
    EXPECT_TRUE(PlayersSee(&CAgentPlayer::m_bBoundingBox, 1));

    ASSERT_TRUE(Menu().Execute(autoZoom));
    EXPECT_EQ(Option(OPT_CAMERA_AUTO_ZOOM), 0);
    // The scene option changes at once, but the cameramen learn of it by message, hence the wait.
    EXPECT_TRUE(PumpUntil([&] {
        std::lock_guard lock(View()->m_World.GetLock());
        for (const auto& camera : View()->m_pCameramen)
            if (camera->m_bAutoZoom != 0) return false;
        return true;
    }));

    // Two radio groups, grass and statistics, whose rows add up: each row lists both groups after
    // all commands so far. For example 32811 moves the statistics to {1, 0, 0} and leaves the
    // grass at {0, 1, 0} from the row before. The statistics in the first two rows are those from
    // the start.
    const struct {
        int id;
        int grass[3];
        int stats[3];
    } radios[] = {{32795, {1, 0, 0}, {0, 0, 1}}, {32797, {0, 1, 0}, {0, 0, 1}}, {32811, {0, 1, 0}, {1, 0, 0}},
                  {32812, {0, 1, 0}, {0, 1, 0}}, {32787, {0, 0, 1}, {0, 1, 0}}, {32810, {0, 0, 1}, {0, 0, 1}}};
    for (const auto& r : radios) {
        ASSERT_TRUE(Menu().Execute(r.id));
        // Adding i to the first option relies on the three options of each group having
        // consecutive values.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Option(OPT_GRASS1 + i), r.grass[i]) << r.id;
            EXPECT_EQ(Option(OPT_STATS_POSSESSION + i), r.stats[i]) << r.id;
        }
        ExpectItems(Menu(), {{r.id, true, true}}, "radio");
    }
}

TEST_F(MenuTest, OpenedLogsJoinTheRecentFileList) {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    const int recent1 = 57616, recent2 = 57617;
    ASSERT_TRUE(app->OpenDocumentFile(FixturePath("s2_v2.rcg")));
    ASSERT_TRUE(app->OpenDocumentFile(FixturePath("s1_v1.rcg")));
    // s1 was opened twice, yet it is listed once: opening it again moves it to the front, ahead of
    // s2.
    EXPECT_EQ(app->GetRecentFiles().GetFiles(),
              (std::vector<std::string>{FixturePath("s1_v1.rcg"), FixturePath("s2_v2.rcg")}));
    QAction* first = Menu().ItemsOf(recent1).front();
    // Emits the signal a real drop-down sends, so the item's text is filled in by the menu's own
    // connection and not by a direct UpdateMenu() call.
    for (QObject* owner : first->associatedObjects())
        if (auto* popup = qobject_cast<QMenu*>(owner)) emit popup->aboutToShow();
    EXPECT_EQ(first->text().toStdString(), "&1 " + FixturePath("s1_v1.rcg"));
    EXPECT_TRUE(first->isEnabled());
    // The second slot holds s2, and opening it from the list moves it to the front, which is the
    // order the restart below must find.
    ASSERT_TRUE(Menu().Execute(recent2));
    EXPECT_EQ(app->GetDocument()->GetTitle(), "s2_v2.rcg");
    // Two logs are listed, so the third slot is empty and its command is refused.
    EXPECT_FALSE(Menu().Execute(57618));

    // A later start reads the list back.
    app.reset();
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(app->GetRecentFiles().GetFiles().front(), FixturePath("s2_v2.rcg"));
}

// The open dialog starts in the folder of the last log opened, else in the working folder.
TEST_F(MenuTest, OpenStartsInTheFolderOfTheLastLog) {
    const std::filesystem::path elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::copy_file(FixturePath("s1_v1.rcg"), elsewhere / "last.rcg");
    ASSERT_TRUE(Start({}));
    // Opens the file dialog, notes its folder and cancels it. The timer must be queued before
    // Execute(), which blocks until the dialog is rejected. If no QFileDialog is active, the
    // folder stays empty and the caller's comparison fails.
    const auto startsIn = [&] {
        std::string folder;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                folder = dialog->directory().absolutePath().toStdString();
                dialog->reject();
            }
        });
        EXPECT_TRUE(Menu().Execute(kOpen));
        return folder;
    };
    const std::string working = std::filesystem::current_path().string();
    EXPECT_EQ(startsIn(), working) << "no log opened yet";
    ASSERT_TRUE(app->OpenDocumentFile(FixturePath("s2_v2.rcg")));
    EXPECT_EQ(startsIn(), std::filesystem::path(FixturePath("s2_v2.rcg")).parent_path().string());
    // A log named relative to the working folder.
    ASSERT_TRUE(app->OpenDocumentFile("elsewhere/last.rcg"));
    EXPECT_EQ(startsIn(), elsewhere.string());
    // The last log is still remembered at this point, but its folder no longer exists, so the
    // dialog must fall back to the working folder.
    std::filesystem::remove_all(elsewhere);
    EXPECT_EQ(startsIn(), working) << "the last log's folder is gone";
}

// In Goto Cycle a number out of range brings the validation box once: the box takes the
// focus from the edit, which is no second reason to validate. Cancel closes without a word.
TEST_F(MenuTest, GotoCycleTellsOfANumberOutOfRangeOnce) { OnOwnDisplay([this] { TypeOutOfRangeInGotoCycle(); }); }

// Needs real keyboard focus, since the case at stake is the focus-out that the box itself causes;
// the test therefore runs this body through OnOwnDisplay().
void MenuTest::TypeOutOfRangeInGotoCycle() {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    ModalBoxes boxes;
    const struct {
        const char* how;
        std::function<void(CCycleDlg&)> confirm;
        std::size_t boxes;
    } cases[] = {
        {"Return in the edit", [](CCycleDlg& dlg) { QTest::keyClick(dlg.m_editCycle, Qt::Key_Return); }, 1},
        {"Escape", [](CCycleDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // One collector serves both rows, so the texts of the row before must go first.
        boxes.texts.clear();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            // If another window or none is active, the cast gives null, shown stays false and the
            // check after the command reports it.
            auto* dlg = dynamic_cast<CCycleDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            shown = true;
            dlg->activateWindow();
            dlg->m_editCycle->setFocus();
            // Unless the edit really has the focus, the box can't take it away and a second
            // validation would go unnoticed.
            PumpUntil([&] { return dlg->m_editCycle->hasFocus(); });
            dlg->m_editCycle->setText("30000");
            c.confirm(*dlg);
            // Leaves time for a second box to turn up before the texts are compared.
            PumpFor(100);
            // After Return the rejected number leaves the dialog open, and it must be closed for
            // Execute() to return. After Escape it is already hidden, but the object still exists
            // because its modal loop is waiting for this handler to end.
            if (dlg->isVisible()) QTest::keyClick(dlg, Qt::Key_Escape);
        });
        EXPECT_TRUE(Menu().Execute(kGoto));
        EXPECT_TRUE(shown);
        // The vector holds c.boxes copies of the text, so count and wording are checked together:
        // one copy for Return, none for Escape.
        EXPECT_EQ(boxes.texts, std::vector<std::string>(c.boxes, "Please enter an integer between 0 and 20000."));
    }
}

TEST_F(MenuTest, RecentLogThatFailsToOpenLeavesTheList) {
    const std::string gone = (dir / "gone.rcg").string();
    std::filesystem::copy_file(FixturePath("s1_v1.rcg"), gone);
    ASSERT_TRUE(Start({gone}));
    ASSERT_TRUE(app->OpenDocumentFile(FixturePath("s2_v2.rcg")));
    // The log is removed only after s2 was opened, so it sits in the second slot, which 57617
    // opens below.
    std::filesystem::remove(gone);
    {
        MessageBoxRecorder boxes;
        // True means that the command was carried out, not that the log opened; the failure shows
        // in the box.
        EXPECT_TRUE(Menu().Execute(57617));
        EXPECT_EQ(boxes.count(), 1u);
    }
    const std::vector<std::string> left = {FixturePath("s2_v2.rcg")};
    EXPECT_EQ(app->GetRecentFiles().GetFiles(), left);
    app.reset();
    ASSERT_TRUE(Start({}));
    // The shortened list must also have been stored, or the missing log would return at the next
    // start.
    EXPECT_EQ(app->GetRecentFiles().GetFiles(), left);
}

TEST_F(MenuTest, CtrlPPrintsTheCurrentFrameThroughThePrintDialog) {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    // Waits until the view has reached the log's first cycle, so that there is a frame to print.
    ASSERT_TRUE(PumpUntil([&] { return View()->m_nLastCycle == 0; }));
    const std::string pdf = (dir / "frame.pdf").string();
    // Sends the output to a PDF file, so the test needs no printer and can examine the page
    // afterwards.
    app->GetPrinter().setOutputFormat(QPrinter::PdfFormat);
    app->GetPrinter().setOutputFileName(QString::fromStdString(pdf));
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        asked = dialog != nullptr;
        if (dialog) dialog->accept();
    });
    Menu().Accelerator("Ctrl+P")->trigger();
    EXPECT_TRUE(asked);
    ExpectStadiumPage(RenderPdfPage(pdf, "tavrinox-print-ctrl-p"));
}

TEST_F(MenuTest, OnlyItemsWhoseRuleTicksAreCheckable) {
    ASSERT_TRUE(Start({}));
    // The playback direction items and every render option.
    const std::set<int> toggles = {kStart, kBackward, 32775, 32799, 32811, 32812, 32810, 32801, 32802, 32777, 32778,
                                   32779, 32798, 32806, 32807, 32815, 32780, 32784, 32813, 32785, 32795, 32797, 32787};
    std::set<int> seen;
    std::vector<QMenu*> menus;
    // The menu pointers are pushed without a check, so each entry of the bar must have a menu.
    for (QAction* top : app->GetMainFrame()->menuBar()->actions()) menus.push_back(top->menu());
    // Walks the menu tree with an explicit stack. An item with a submenu only adds that menu, as
    // it has no command of its own; the order of the visit doesn't matter.
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* item : menu->actions()) {
            if (item->menu()) {
                menus.push_back(item->menu());
                continue;
            }
            if (item->isSeparator()) continue;
            // An item without data yields 0, which is not among the toggles, so it must not be
            // checkable.
            const int id = item->data().toInt();
            seen.insert(id);
            EXPECT_EQ(item->isCheckable(), toggles.count(id) == 1) << id << " " << item->text().toStdString();
        }
    }
    // The walk judges only the items it meets, so this makes sure that no toggle is absent from
    // the menus altogether.
    for (int id : toggles) EXPECT_EQ(seen.count(id), 1u) << id;
}

// VersionText() is static, so this needs neither the fixture nor a dialog.
TEST(AboutDlgTest, VersionLineHasTwoBlanksBeforeTheNumber) {
    EXPECT_EQ(CAboutDlg::VersionText(), "Tavrinox Version  1.29");
}
