/*
 * Tests the setup dialog on Qt's offscreen platform: what its device and mode lists preselect,
 * what OK and Escape leave in the settings file, and which message box appears when the engine or
 * the settings accessor fails. The fixture gives a test its own scratch folder through
 * TAVRINOX_CONFIG_DIR, so Store and Stored handle the same file as the dialog. Initialising a
 * dialog opens the engine, which cannot be opened twice. TearDown closes it, and a test that uses
 * two dialogs has to close it in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "engine/core/Engine.h"
#include "support/MessageBoxRecorder.h"
#include "setup/BrenvikArt.h"
#include "setup/CBrenvikAboutDlg.h"
#include "setup/CBrenvikDlg.h"
#include "support/TestPaths.h"
#include "support/TextsFit.h"

namespace {

// One application for the whole test program, on the offscreen platform.
QApplication& App() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlive the call.
    static int argc = 1;
    static char name[] = "brenvik_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform is chosen while the application is constructed, so the variable has to be
        // set before that.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class BrenvikDlg : public testing::Test {
protected:
    void SetUp() override {
        App();
        // Named after the running test and emptied by ScratchDir, so settings left by another test
        // cannot be read here.
        dir_ = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("TAVRINOX_CONFIG_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        engine::EngineClose();
        engine::EngineTerm();
        unsetenv("TAVRINOX_CONFIG_DIR");
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the dialog looks for it.
    void Store(const std::string& text) { std::ofstream(dir_ / "Tavrinox.ini") << text; }
    std::string Stored() const {
        std::ifstream in(dir_ / "Tavrinox.ini");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(BrenvikDlg, NoSettingsPreselectsCurrentDeviceAndModeAndOkWritesThem) {
    CBrenvikDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    // An empty list would give an invalid currentData(), whose toInt() is 0 and could pass for
    // index 0.
    ASSERT_GE(dlg.m_cbDevices->count(), 1);
    ASSERT_GE(dlg.m_cbModes->count(), 1);
    EXPECT_EQ(dlg.m_cbDevices->currentData().toInt(), engine::GetCurrentSubSystem());
    EXPECT_EQ(dlg.m_cbModes->currentData().toInt(), engine::GetCurrentVideoMode());
    EXPECT_EQ(dlg.windowIcon().pixmap(32).toImage(), BrenvikIcon(32).toImage()) << "the program's icon";
    // The lists keep the engine's order, and each item carries its index.
    for (int j = 0; j < dlg.m_cbModes->count(); ++j) {
        engine::VideoMode mode;
        ASSERT_TRUE(engine::GetVideoModeInfo(mode, j));
        EXPECT_EQ(dlg.m_cbModes->itemData(j).toInt(), j);
        EXPECT_EQ(dlg.m_cbModes->itemText(j).toStdString(), CBrenvikDlg::FormatVideoMode(mode));
    }
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(), "[Settings]\nVideoDevice=" + std::to_string(engine::GetCurrentSubSystem()) +
                            "\nVideoMode=" + std::to_string(engine::GetCurrentVideoMode()) + "\n");
}

TEST_F(BrenvikDlg, StoredChoiceIsPreselectedAndUnknownDeviceBlocksOk) {
    // Built before the file is written, so the stored choice has to be picked up in OnInitDialog.
    CBrenvikDlg known;
    Store("[Settings]\nVideoDevice=0\nVideoMode=1\n");
    ASSERT_TRUE(known.OnInitDialog());
    ASSERT_GE(known.m_cbModes->count(), 2);
    EXPECT_EQ(known.m_cbModes->currentData().toInt(), 1);
    engine::EngineClose();
    engine::EngineTerm();

    CBrenvikDlg unknown;
    Store("[Settings]\nVideoDevice=99\nVideoMode=0\n");
    ASSERT_TRUE(unknown.OnInitDialog());
    EXPECT_EQ(unknown.m_cbDevices->currentIndex(), -1);
    // OK without a device does nothing and the dialog stays open.
    unknown.OnOK();
    EXPECT_EQ(unknown.m_cbDevices->currentIndex(), -1);
    EXPECT_EQ(unknown.result(), 0);
    EXPECT_EQ(Stored(), "[Settings]\nVideoDevice=99\nVideoMode=0\n");
}

TEST(BrenvikFormat, VideoModeTexts) {
    engine::VideoMode windowed;
    windowed.width = 640;
    windowed.height = 480;
    windowed.depth = 16;
    // The space after the depth ends the text when no flag adds a word.
    EXPECT_EQ(CBrenvikDlg::FormatVideoMode(windowed), "640 x 480 x 16 ");
    windowed.flags = engine::VideoModeExclusive;
    EXPECT_EQ(CBrenvikDlg::FormatVideoMode(windowed), "640 x 480 x 16 (Fullscreen)");
}

TEST_F(BrenvikDlg, AboutBoxReturnsWithSelectionsUnchanged) {
    CBrenvikDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    const int before = dlg.m_cbModes->currentIndex();
    bool shown = false;
    // OnSysCommand returns when the modal box closes, so the check is queued first and runs inside
    // the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        shown = about && about->windowTitle() == "About Brenvik";
        // Closes a box with the wrong title too, so that the test fails on shown instead of
        // hanging.
        if (about) about->accept();
    });
    dlg.OnSysCommand(CBrenvikDlg::kIdmAboutBox);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dlg.m_cbModes->currentIndex(), before);
}

TEST_F(BrenvikDlg, ListsAreDropDownListsWithoutAnEditPart) {
    CBrenvikDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    for (QComboBox* list : {dlg.m_cbDevices, dlg.m_cbModes}) {
        EXPECT_FALSE(list->isEditable());
        EXPECT_EQ(list->lineEdit(), nullptr);
    }
}

TEST_F(BrenvikDlg, CancelWritesNothing) {
    CBrenvikDlg dlg;
    // Fires once exec() runs its event loop; QDialog answers Escape by rejecting.
    QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_GE(dlg.m_cbModes->count(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Tavrinox.ini"));
}

TEST_F(BrenvikDlg, EngineThatCannotOpenLeavesTheListsEmpty) {
    // An engine opened elsewhere cannot be opened again.
    ASSERT_TRUE(engine::EngineInit());
    ASSERT_TRUE(engine::EngineOpen(nullptr));
    CBrenvikDlg dlg;
    // Takes over from the handler main installs, which turns a message box into a test failure.
    MessageBoxRecorder boxes;
    EXPECT_FALSE(dlg.OnInitDialog());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Couldn't open engine , Error(" + std::to_string(engine::ErrWrongState) + ")");
    EXPECT_EQ(boxes.boxes()[0].flags, platform::MbOk | platform::MbIconError);
    EXPECT_EQ(dlg.m_cbDevices->count(), 0);
    EXPECT_EQ(dlg.m_cbModes->count(), 0);
    EXPECT_TRUE(dlg.windowIcon().isNull()) << "the default icon";
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Tavrinox.ini"));
}

// A dialog whose settings accessor cannot be made.
class NoIniDlg : public CBrenvikDlg {
protected:
    // Null reaches both users: OnInitDialog falls back to the engine's current device and mode,
    // and OnOK reports that it cannot write.
    std::unique_ptr<CIniSection> MakeIni() override { return nullptr; }
};

TEST_F(BrenvikDlg, AccessorThatCannotBeMadeShowsTheErrorAndEndsWithOk) {
    NoIniDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_cbDevices->currentData().toInt(), engine::GetCurrentSubSystem());
    EXPECT_EQ(dlg.m_cbModes->currentData().toInt(), engine::GetCurrentVideoMode());
    // Created after OnInitDialog, so a box shown during initialisation would still fail the test.
    MessageBoxRecorder boxes;
    dlg.OnOK();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Error writing configuration !!!");
    EXPECT_EQ(boxes.boxes()[0].flags, platform::MbOk);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Tavrinox.ini"));
}

TEST_F(BrenvikDlg, EveryTextFitsItsWidget) {
    for (const TextFont& font : kTextFonts) {
        // Set before the dialogs are built, so their layouts are made with this font.
        const ScopedAppFont scoped(font);
        {
            SCOPED_TRACE(std::string("setup dialog in the ") + font.name + " font");
            CBrenvikDlg dlg;
            dlg.show();
            SaveWindowPicture(dlg, std::string("dialog-brenvik-") + font.name);
            EXPECT_THAT(ClippedTexts(dlg), testing::IsEmpty());
            // The next font's dialog opens the engine again, so it is closed in each pass.
            engine::EngineClose();
            engine::EngineTerm();
        }
        SCOPED_TRACE(std::string("about box in the ") + font.name + " font");
        CBrenvikAboutDlg about;
        about.show();
        SaveWindowPicture(about, std::string("dialog-brenvik-about-") + font.name);
        EXPECT_THAT(ClippedTexts(about), testing::IsEmpty());
    }
}
