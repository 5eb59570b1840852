/*
 * Follows sound requests from the world to actual buffers on a loopback audio device. Queued
 * requests wait for a delivery pass, which the tests run themselves while holding the world's
 * lock, whereas immediate ones act within the call. The outcome is read back from the status of
 * the buffer that the sound manager holds under the file name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>

#include "agents/CMAS_World.h"
#include "audio/Buffer.h"
#include "sound/CSound3D.h"
#include "sound/SDX3DSoundBuffer.h"
#include "support/TestPaths.h"
#include "tests/audio/LoopbackTestUtil.h"
#include "tests/sound/WaveFiles.h"

namespace {

// A world whose sound requests reach a real sound manager on the loopback device. The lock
// keeps queued requests queued until the test runs a pass.
class WorldSound : public testing::Test {
protected:
    void SetUp() override {
        const auto dir = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* name : {"Whistle 03.wav", "Loop 35.wav"})
            wavefiles::Write(dir / "Sounds" / "Match" / name, wavefiles::Wave(loopback::Pattern(4000)));
        sound.SetPath(dir.string() + "\\Sounds\\Match");
        ASSERT_EQ(sound.InitDSound(), 1);
    }

    // Returns 0 for a file that was never loaded as well as for a stopped one, so a test for
    // silence means something only after the sound was seen playing.
    std::uint32_t Status(const char* name) {
        SDX3DSoundBuffer* buffer = sound.Lookup(name);
        std::uint32_t status = 0;
        if (buffer != nullptr && buffer->GetBuffer() != nullptr) buffer->GetBuffer()->GetStatus(&status);
        return status;
    }

    loopback::LoopbackChoice choice;
    // Declared before the world and so destroyed after it, which keeps the world's pointer to it
    // valid to the end.
    CSound3D sound;
    CMAS_World world;
    std::unique_lock<std::recursive_mutex> lock{world.GetLock()};
};

}  // namespace

TEST_F(WorldSound, QueuedRequestsPlayOnTheDeliveryPass) {
    world.PostMsgSnd(nullptr, MSG_SND_PLAY, "Whistle 03.wav", 100);  // before the manager: lost
    EXPECT_EQ(world.GetQueuedCount(), 0);
    world.SetSound(&sound);
    world.PostMsgSnd(nullptr, MSG_SND_PLAY, "Whistle 03.wav", 100);
    EXPECT_EQ(world.CountMsgsOfType(MSG_SND_PLAY), 1);
    // The file is loaded by the delivery and not by the post, so there is no buffer yet.
    EXPECT_EQ(sound.Lookup("Whistle 03.wav"), nullptr);
    world.GetCommunication().ProcessMessages();
    EXPECT_EQ(Status("Whistle 03.wav") & (audio::StatusPlaying | audio::StatusLooping), audio::StatusPlaying);
}

TEST_F(WorldSound, ImmediateLoopAndQueuedStop) {
    world.SetSound(&sound);
    world.ProcessSndNow(nullptr, MSG_SND_LOOP, "Loop 35.wav");
    EXPECT_EQ(world.GetQueuedCount(), 0);
    EXPECT_EQ(Status("Loop 35.wav") & (audio::StatusPlaying | audio::StatusLooping),
              audio::StatusPlaying | audio::StatusLooping);
    world.PostMsgSnd(nullptr, MSG_SND_STOP, "Loop 35.wav", 0);
    world.GetCommunication().ProcessMessages();
    EXPECT_EQ(Status("Loop 35.wav") & audio::StatusPlaying, 0u);
    // Types that are no sound request of this system are ignored.
    world.ProcessSndNow(nullptr, 1002, "Whistle 03.wav");
    // The whistle was not requested earlier in this test, so a missing buffer proves that the call
    // did not even load the file.
    EXPECT_EQ(sound.Lookup("Whistle 03.wav"), nullptr);
    world.SetSound(nullptr);
}
