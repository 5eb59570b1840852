/*
 * Plays sounds through CSound3D on a loopback device and compares the rendered frames with a known
 * pattern, so that time is counted in frames instead of being listened to. The fixture writes the
 * wave files, sets the folder and opens the device; a test then alternates Play or Stop with
 * Render, and each Render carries on where the one before it ended. Two tests outside the fixture
 * cover an empty folder and devices that fail to open, where the calls must still return their
 * usual results.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "audio/Buffer.h"
#include "audio/Device.h"
#include "sound/CSound3D.h"
#include "sound/SDX3DSoundBuffer.h"
#include "sound/SDXSoundListener.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestPaths.h"
#include "tests/audio/LoopbackTestUtil.h"
#include "tests/sound/WaveFiles.h"

namespace {

using loopback::Join;
using loopback::Quiet;
using loopback::Span;

constexpr int Frames = 100;

// A manager on the loopback device, its folder given as the system writes it, holding
// pattern sounds on disk in other letter case.
class SoundManager : public testing::Test {
protected:
    void SetUp() override {
        dir_ = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        wavefiles::Write(dir_ / "sounds" / "match" / "kick04.WAV", wavefiles::Wave(loopback::Pattern(Frames)));
        wavefiles::Write(dir_ / "sounds" / "match" / "Loop 35.wav", wavefiles::Wave(loopback::Pattern(Frames)));
        // A proper format with no sample bytes at all, which must end like a missing file: an
        // entry without a device buffer.
        wavefiles::Write(dir_ / "sounds" / "match" / "Empty.wav",
                         wavefiles::Riff({wavefiles::Fmt(2, 44100, 16), wavefiles::Data({})}));
        sound_.SetPath(dir_.string() + "\\Sounds\\Match");
        ASSERT_EQ(sound_.InitDSound(), 1);
        ASSERT_TRUE(sound_.GetDevice()->IsLoopback());
    }

    std::vector<int> Render(int frames) { return loopback::Render(*sound_.GetDevice(), frames); }

    // Declared before sound_, so it is made first and destroyed last, and the choice of device
    // outlives the manager that depends on it.
    loopback::LoopbackChoice choice_;
    std::filesystem::path dir_;
    CSound3D sound_;
};

TEST_F(SoundManager, PlaysANameOnceAndLoadsItOnce) {
    EXPECT_EQ(sound_.Play("Kick04.wav", 0), 1);
    SDX3DSoundBuffer* buffer = sound_.Lookup("Kick04.wav");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetFlags(), 0xF2u);
    EXPECT_NE(buffer->Get3DBuffer(), nullptr);
    // The pattern is 100 frames long, so 120 rendered frames hold all of it and then 20 of
    // silence; a single play does not wrap round.
    EXPECT_EQ(Render(120), Join({Span(0, Frames), Quiet(20)}));

    // The second play reuses the buffer: the file is not needed any more.
    std::filesystem::remove(dir_ / "sounds" / "match" / "kick04.WAV");
    EXPECT_EQ(sound_.Play("Kick04.wav", 0), 1);
    EXPECT_EQ(sound_.Lookup("Kick04.wav"), buffer);
    EXPECT_EQ(sound_.GetCount(), 1u);
    EXPECT_EQ(Render(Frames), Span(0, Frames));
}

TEST_F(SoundManager, NamesDifferingInCaseAreTwoEntries) {
    sound_.Play("Kick04.wav", 0);
    sound_.Play("KICK04.WAV", 0);
    // The entry's key is the name exactly as given, although both spellings reach the same
    // kick04.WAV on disk.
    EXPECT_EQ(sound_.GetCount(), 2u);
    EXPECT_NE(sound_.Lookup("Kick04.wav"), sound_.Lookup("KICK04.WAV"));
    EXPECT_NE(sound_.Lookup("KICK04.WAV")->GetBuffer(), nullptr);
}

TEST_F(SoundManager, PlayWhilePlayingDoesNotRestart) {
    sound_.Play("Kick04.wav", 0);
    EXPECT_EQ(Render(40), Span(0, 40));
    sound_.Play("Kick04.wav", 0);
    // Frames 40 to 99 are the 60 that were left; a restart would have given Span(0, 80) instead.
    EXPECT_EQ(Render(80), Join({Span(40, 60), Quiet(20)}));
}

TEST_F(SoundManager, LoopPlayedAgainOnceEndsAtTheEndOfItsPass) {
    sound_.Play("Loop 35.wav", 1);
    EXPECT_EQ(Render(150), Join({Span(0, Frames), Span(0, 50)}));
    // Playing with 0 while the loop runs only ends the looping: the position stays at 50, the last
    // 50 frames of the pass come out, and silence follows.
    sound_.Play("Loop 35.wav", 0);
    EXPECT_EQ(Render(100), Join({Span(50, 50), Quiet(50)}));
}

TEST_F(SoundManager, StoppedAmbienceResumesWhereItStopped) {
    sound_.Play("Loop 35.wav", 1);
    EXPECT_EQ(Render(130), Join({Span(0, Frames), Span(0, 30)}));
    EXPECT_EQ(sound_.Stop("Loop 35.wav"), 1);
    EXPECT_EQ(Render(50), Quiet(50));
    // The 130 frames were one full pass and 30 of the next, so the sound stopped at 30. The silent
    // frames do not move that position, and the loop goes on with 30 to 99 before it wraps to 0.
    sound_.Play("Loop 35.wav", 1);
    EXPECT_EQ(Render(100), Join({Span(30, 70), Span(0, 30)}));
}

TEST_F(SoundManager, StopAllSilencesEverySound) {
    sound_.Play("Kick04.wav", 0);
    sound_.Play("Loop 35.wav", 1);
    EXPECT_EQ(sound_.StopAll(), 0);
    EXPECT_EQ(Render(20), Quiet(20));
    // An unknown name gives 0 and adds no entry, so the count stays at 2; a known name gives 1.
    EXPECT_EQ(sound_.Stop("Never played.wav"), 0);
    EXPECT_EQ(sound_.GetCount(), 2u);
}

TEST_F(SoundManager, UnreadableFilesStaySilentWithoutAMessage) {
    MessageBoxRecorder boxes;
    // Play returns 1 even when nothing can be heard. The failure shows in the entry itself, whose
    // device buffer is null and whose own Play returns 0.
    EXPECT_EQ(sound_.Play("Missing.wav", 0), 1);
    EXPECT_EQ(sound_.Play("Empty.wav", 1), 1);
    EXPECT_EQ(sound_.GetCount(), 2u);
    for (const char* name : {"Missing.wav", "Empty.wav"}) {
        ASSERT_NE(sound_.Lookup(name), nullptr) << name;
        EXPECT_EQ(sound_.Lookup(name)->GetBuffer(), nullptr) << name;
        EXPECT_EQ(sound_.Lookup(name)->Play(0), 0) << name;
        EXPECT_EQ(sound_.Stop(name), 1) << name;
    }
    EXPECT_EQ(Render(20), Quiet(20));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(SoundManager, LostBufferIsRefilledFromMemoryBeforeItPlays) {
    sound_.Play("Kick04.wav", 0);
    // The sound is rendered to its end, so that the play after the loss has to begin at frame 0
    // and not in the middle of the pattern.
    Render(Frames);
    std::filesystem::remove(dir_ / "sounds" / "match" / "kick04.WAV");
    SDX3DSoundBuffer* buffer = sound_.Lookup("Kick04.wav");
    buffer->GetBuffer()->SimulateLoss();
    EXPECT_EQ(sound_.Play("Kick04.wav", 0), 1);
    EXPECT_EQ(Render(Frames), Span(0, Frames));
}

TEST_F(SoundManager, OpensAListener) {
    ASSERT_NE(sound_.GetListener(), nullptr);
    EXPECT_NE(sound_.GetListener()->GetListener(), nullptr);
    EXPECT_EQ(sound_.GetListener()->GetBuffer(), nullptr);
    EXPECT_EQ(sound_.GetListener()->GetFlags(), 0x12u);
}

// As the agent world uses it: calls from a second thread, serialised by the caller's lock.
TEST_F(SoundManager, WorksFromAnotherThreadUnderTheCallersLock) {
    std::mutex lock;
    // Joins the thread before returning, so the calls keep their order. The main thread must not
    // hold the lock here, or the join would wait for a thread that can never finish.
    auto onDeliveryThread = [&](auto call) {
        std::thread delivery([&] {
            std::lock_guard<std::mutex> guard(lock);
            call();
        });
        delivery.join();
    };
    onDeliveryThread([&] { sound_.Play("Loop 35.wav", 1); });
    std::unique_lock<std::mutex> guard(lock);
    EXPECT_EQ(Render(20), Span(0, 20));
    guard.unlock();
    onDeliveryThread([&] { sound_.Stop("Loop 35.wav"); });
    guard.lock();
    EXPECT_EQ(Render(20), Quiet(20));
    sound_.Play("Loop 35.wav", 1);
    EXPECT_EQ(Render(20), Span(20, 20));
}

TEST(SoundManagerPaths, EmptyFolderPlaysTheNameFromTheWorkingDirectory) {
    loopback::LoopbackChoice choice;
    auto dir = ScratchDir("sound-cwd");
    wavefiles::Write(dir / "Whistle 03.wav", wavefiles::Wave(loopback::Pattern(Frames)));
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    CSound3D sound;
    // SetPath returns the folder it replaces: an empty one at first, then the one set by the line
    // above.
    EXPECT_EQ(sound.SetPath("Sounds\\Match"), "");
    EXPECT_EQ(sound.SetPath(""), "Sounds\\Match");
    sound.InitDSound();
    sound.Play("Whistle 03.wav", 0);
    // The file is read during Play, so the working directory can go back before anything is
    // rendered.
    std::filesystem::current_path(previous);
    EXPECT_EQ(sound.Lookup("Whistle 03.wav")->GetPath(), "Whistle 03.wav");
    EXPECT_EQ(loopback::Render(*sound.GetDevice(), 10), Span(0, 10));
}

// One way for InitDSound to fail: the device settings that provoke it, the exact text of the box,
// and whether a later Play can still make a device buffer.
struct FailureCase {
    const char* step;
    audio::DeviceChoice choice;
    const char* message;
    bool buffersMade;
};

TEST(SoundManagerFailure, OneMessageBoxThenSilence) {
    audio::DeviceChoice create;
    create.backend = audio::DeviceChoice::Backend::Loopback;
    create.failCreate = -12345;
    audio::DeviceChoice missing;
    missing.deviceName = "no such sound device";
    audio::DeviceChoice level;
    level.backend = audio::DeviceChoice::Backend::Loopback;
    level.failCooperativeLevel = audio::ErrInvalidParam;
    const FailureCase cases[] = {
        {"create", create, "[CSound3D::InitDSound] : Unable to create DxSound Object. #-12345", false},
        {"no device", missing, "[CSound3D::InitDSound] : Unable to intialize DxSound Object.", false},
        {"cooperative level", level, "[CSound3D::InitDSound] : Unable to set cooperative level\n", true},
    };
    auto dir = ScratchDir("sound-failure");
    wavefiles::Write(dir / "Kick04.wav", wavefiles::Wave(loopback::Pattern(Frames)));
    for (const FailureCase& c : cases) {
        // ChooseDevice hands back the settings it replaces; they are restored after each case, so
        // that one failure does not leak into the next.
        audio::DeviceChoice previous = audio::ChooseDevice(c.choice);
        MessageBoxRecorder boxes;
        {
            // The inner block destroys the manager before the boxes are counted and the settings
            // go back, so a second box raised on closing would be noticed too.
            CSound3D sound;
            sound.SetPath(dir.string());
            EXPECT_EQ(sound.InitDSound(), 0) << c.step;
            EXPECT_EQ(sound.GetListener(), nullptr) << c.step;
            EXPECT_EQ(sound.Play("Kick04.wav", 1), 1) << c.step;
            EXPECT_EQ(sound.Play("Kick04.wav", 0), 1) << c.step;
            EXPECT_EQ(sound.Stop("Kick04.wav"), 1) << c.step;
            EXPECT_EQ(sound.StopAll(), 0) << c.step;
            EXPECT_EQ(sound.Lookup("Kick04.wav")->GetBuffer() != nullptr, c.buffersMade) << c.step;
        }
        audio::ChooseDevice(previous);
        ASSERT_EQ(boxes.count(), 1u) << c.step;
        EXPECT_EQ(boxes.boxes()[0].text, c.message) << c.step;
        EXPECT_EQ(boxes.boxes()[0].flags, platform::MbOk) << c.step;
    }
}

}  // namespace
