#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "RealLog.h"
#include "StoreBuilder.h"
#include "agents/CAgentPublic.h"
#include "agents/CMAS_World.h"
#include "audio/Buffer.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "platform/Profile.h"
#include "render3d/CCamera3D.h"
#include "render3d/CGraphics.h"
#include "sound/CSound3D.h"
#include "sound/SDX3DSoundBuffer.h"
#include "support/DataSetFolder.h"
#include "support/TestPaths.h"
#include "tests/audio/LoopbackTestUtil.h"
#include "tests/sound/WaveFiles.h"
#include "tools/DataSet.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kSounds = {"Reaction 10.wav", "Reaction 09.wav", "Reaction 15.wav", "Reaction 08.wav",
                                          "Loop 35.wav",     "Loop 09.wav",     "Loop 10.wav",     "Loop 36.wav"};

// The crowd in a world whose sound requests reach a real sound manager on the loopback
// device. The test holds the world's lock: queued requests wait for Deliver().
class Crowd : public testing::Test {
protected:
    void SetUp() override {
        const auto dir = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const std::string& name : kSounds)
            wavefiles::Write(dir / "Sounds" / "Match" / name, wavefiles::Wave(loopback::Pattern(4000)));
        sound.SetPath(dir.string() + "\\Sounds\\Match");
        ASSERT_EQ(sound.InitDSound(), 1);
        world.AddAgent(&crowd);
        crowd.m_pLogManager = &store;
    }
    void TearDown() override {
        world.RemoveAgent(&crowd);
        world.SetSound(nullptr);
    }

    void Deliver() { world.GetCommunication().ProcessMessages(); }
    std::uint32_t Status(const std::string& name) {
        SDX3DSoundBuffer* buffer = sound.Lookup(name.c_str());
        std::uint32_t status = 0;
        if (buffer != nullptr && buffer->GetBuffer() != nullptr) buffer->GetBuffer()->GetStatus(&status);
        return status & (audio::StatusPlaying | audio::StatusLooping);
    }
    // The sounds that play now, looping ones marked with a trailing '*'.
    std::vector<std::string> Playing() {
        std::vector<std::string> playing;
        for (const std::string& name : kSounds)
            if (const std::uint32_t status = Status(name); status & audio::StatusPlaying)
                playing.push_back(status & audio::StatusLooping ? name + "*" : name);
        return playing;
    }
    void StopAll() {
        for (const std::string& name : kSounds)
            if (SDX3DSoundBuffer* buffer = sound.Lookup(name.c_str()); buffer && buffer->GetBuffer())
                buffer->GetBuffer()->Stop();
    }
    // Reactions queued while the cursor visits the cycles in turn.
    int CheersOver(std::initializer_list<int> cycles) {
        const int before = world.CountMsgsOfType(MSG_SND_PLAY);
        for (int cycle : cycles) {
            store.m_nCursor = cycle;
            crowd.Update();
        }
        return world.CountMsgsOfType(MSG_SND_PLAY) - before;
    }

    loopback::LoopbackChoice choice;
    FakeClock clock;
    CSound3D sound;
    CMAS_World world;
    std::unique_lock<std::recursive_mutex> lock{world.GetLock()};
    CLog3DManager store{nullptr};
    CAgentPublic crowd;
};

}  // namespace

TEST(CrowdReactions, FilesByPlayMode) {
    for (int mode = -1; mode < 40; ++mode) {
        const char* file = CAgentPublic::ReactionFile(mode);
        switch (mode) {
        case 12: EXPECT_STREQ(file, "Reaction 10.wav"); break;
        case 13: EXPECT_STREQ(file, "Reaction 09.wav"); break;
        case 14: EXPECT_STREQ(file, "Reaction 15.wav"); break;
        case 15: EXPECT_STREQ(file, "Reaction 08.wav"); break;
        default: EXPECT_EQ(file, nullptr) << mode;
        }
    }
    CAgentPublic crowd;
    EXPECT_EQ(crowd.m_strName, "CAgentPublic");
    EXPECT_EQ(crowd.m_nType, AGENT_PUBLIC);
    EXPECT_EQ(crowd.m_strCrowdTexture, "crowd2");
}

TEST_F(Crowd, CheersOncePerCycleOfAGoalOrGoalKick) {
    world.SetSound(&sound);
    StoreBuilder(store).Cycles(300).Mode(200, 14).Modes(201, {13, 12, 13});
    store.m_bPlaying = 1;
    crowd.m_dwAmbienceTick = clock.Get();  // no ambience choice within 15 s: only the reactions are heard
    EXPECT_EQ(CheersOver({199, 200}), 1);
    Deliver();
    EXPECT_EQ(Playing(), std::vector<std::string>{"Reaction 15.wav"});
    StopAll();
    EXPECT_EQ(CheersOver({150, 200}), 0);  // cycle 200 has cheered already
    EXPECT_EQ(CheersOver({201, 202, 203}), 3);
    Deliver();
    EXPECT_EQ(Playing(), (std::vector<std::string>{"Reaction 10.wav", "Reaction 09.wav"}));
    EXPECT_EQ(crowd.m_nLastCheerCycle, 203);
}

TEST_F(Crowd, SilentWhileStoppedOrUnlinked) {
    world.SetSound(&sound);
    crowd.m_dwAmbienceTick = clock.Get();
    StoreBuilder(store).Cycles(5).Mode(2, 15);
    EXPECT_EQ(CheersOver({0, 2}), 0);
    EXPECT_EQ(crowd.m_nLastPlayMode, -1);  // neither playing nor live: nothing seen
    store.m_bLive = 1;
    EXPECT_EQ(CheersOver({2}), 1);
    crowd.m_pLogManager = nullptr;
    EXPECT_EQ(CheersOver({0, 2}), 0);
    crowd.m_pLogManager = &store;
    store.m_nCount = 8;  // cycles 5 to 7 have no records: playing on
    EXPECT_EQ(CheersOver({6}), 0);
    EXPECT_EQ(crowd.m_nLastPlayMode, 3);
    world.SetSound(nullptr);  // the world drops the request
    EXPECT_EQ(CheersOver({2}), 0);
    EXPECT_EQ(crowd.m_nLastCheerCycle, 2);
}

// Over every cycle of a real log the crowd reacts to the goal once, with its side's roar.
TEST_F(Crowd, RealLogGoalsRoarOnce) {
    struct Case {
        const char* fixture;
        const char* roar;
    };
    for (const Case& c : {Case{"m1_v1_head.rcg", "Reaction 15.wav"}, Case{"m3_v3_goal.rcg", "Reaction 08.wav"}}) {
        SCOPED_TRACE(c.fixture);
        CLog3DManager real(nullptr);
        ASSERT_TRUE(LoadRealLog(real, c.fixture));
        crowd.m_pLogManager = &real;
        crowd.m_nLastPlayMode = crowd.m_nLastCheerCycle = -1;
        crowd.m_dwAmbienceTick = clock.Get();
        world.SetSound(&sound);
        real.m_bPlaying = 1;
        int cheers = 0;
        for (int pass = 0; pass < 2; ++pass) {  // the second pass replays the same cycles
            for (int cycle = 0; cycle < real.m_nCount; ++cycle) {
                real.GotoCycle(cycle);
                const int before = world.CountMsgsOfType(MSG_SND_PLAY);
                crowd.Update();
                cheers += world.CountMsgsOfType(MSG_SND_PLAY) - before;
            }
        }
        EXPECT_EQ(cheers, 1);
        Deliver();
        EXPECT_EQ(Playing(), std::vector<std::string>{c.roar});
        StopAll();
    }
}

TEST_F(Crowd, AmbienceOverlapsOldAndNewLoopsForFiveSeconds) {
    // A seed whose first three choices are a, a, b with b != a.
    unsigned seed = 1;
    int a = 0, b = 0;
    for (;; ++seed) {
        std::srand(seed);
        a = std::rand() & 3;
        const int again = std::rand() & 3;
        b = std::rand() & 3;
        if (again == a && b != a) break;
    }
    const std::string loopA = CAgentPublic::AmbienceFile(a), loopB = CAgentPublic::AmbienceFile(b);
    std::srand(seed);
    crowd.Update();  // no sound manager: no choice
    EXPECT_EQ(crowd.m_nAmbience, -1);
    world.SetSound(&sound);

    crowd.Update();  // the first choice starts its loop at once
    EXPECT_EQ(world.GetQueuedCount(), 0);
    EXPECT_EQ(Playing(), std::vector<std::string>{loopA + "*"});
    clock.Advance(5000);
    crowd.Update();
    EXPECT_EQ(crowd.m_nPrevAmbience, -1);
    clock.Advance(1);
    crowd.Update();  // 5 s later: there is no former loop to stop
    EXPECT_EQ(world.GetQueuedCount(), 0);
    EXPECT_EQ(crowd.m_nPrevAmbience, a);

    clock.Advance(15000);
    crowd.Update();  // the same loop chosen again: nothing starts or stops
    EXPECT_EQ(crowd.m_nAmbience, a);
    clock.Advance(5001);
    crowd.Update();
    EXPECT_EQ(world.GetQueuedCount(), 0);
    EXPECT_EQ(Playing(), std::vector<std::string>{loopA + "*"});

    clock.Advance(10000);
    crowd.Update();  // 15 s after the last choice: the new loop joins the old
    EXPECT_EQ(crowd.m_nAmbience, b);
    std::vector<std::string> both = {loopA + "*", loopB + "*"};
    std::vector<std::string> playing = Playing();
    std::sort(both.begin(), both.end());
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, both);
    clock.Advance(5000);
    crowd.Update();
    EXPECT_EQ(world.GetQueuedCount(), 0);
    clock.Advance(1);
    crowd.Update();  // then the old one is asked to stop
    EXPECT_EQ(world.CountMsgsOfType(MSG_SND_STOP), 1);
    Deliver();
    EXPECT_EQ(Playing(), std::vector<std::string>{loopB + "*"});
    EXPECT_EQ(crowd.m_nPrevAmbience, b);
}

// The start-up delays count from tick 0, which the system's tick count passed long before the
// program started: only a clock at 0 shows them.
TEST_F(Crowd, AtTickZeroTheFirstAmbienceWaitsFifteenSeconds) {
    clock.Set(0);
    world.SetSound(&sound);
    crowd.Update();
    EXPECT_EQ(crowd.m_nAmbience, -1);
    clock.Set(CAgentPublic::kAmbiencePeriod);
    crowd.Update();
    EXPECT_TRUE(Playing().empty());
    clock.Advance(1);
    crowd.Update();
    ASSERT_EQ(Playing().size(), 1u);
    EXPECT_EQ(Playing()[0], std::string(CAgentPublic::AmbienceFile(crowd.m_nAmbience)) + "*");
}

// The crowd pictures of the default data set swapped into the stadium world of a real engine.
class CrowdTexture : public testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<DataSetFolder>("crowd_texture");
        ASSERT_TRUE(data->written) << data->error;
        dir = data->dir;
        graphics.SetWorldFile("models/stadium.bsp");
        ASSERT_EQ(graphics.Open(&view), 1);
        ASSERT_NE(graphics.GetWorld(), nullptr);
    }
    void TearDown() override {
        if (view.GetCamera()) graphics.RemoveCameraFromWorld(view.GetCamera());
        view.DestroyCamera();
        graphics.DestroyWorld();
        engine::TexDictionary::Current().Clear();
        data.reset();
    }

    // The names of the world's material textures that have a picture, one per material.
    std::vector<std::string> Textures() {
        std::vector<std::string> names;
        for (const auto& material : graphics.GetWorld()->materials)
            if (engine::Texture* texture = material->GetTexture(); texture && texture->GetRaster())
                names.push_back(texture->GetName());
        return names;
    }
    int CountOf(const std::string& name) {
        const auto names = Textures();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    std::unique_ptr<DataSetFolder> data;
    fs::path dir;
    FakeClock clock;
    CCamera3D view;
    CGraphics graphics;
    CAgentPublic crowd;
};

TEST_F(CrowdTexture, FivePicturesEveryHalfSecond) {
    const int seats = CountOf("crowd2");
    ASSERT_GT(seats, 0);
    const std::size_t materials = Textures().size();
    crowd.Update();  // no engine handle yet
    crowd.SetGraphics(&graphics);
    crowd.Update();  // the animation is off
    EXPECT_EQ(CountOf("crowd2"), seats);

    crowd.m_bAnimate = 1;
    const std::vector<std::string> expected = {"public_00", "public_01", "public_02", "public_03", "public_04",
                                               "public_00", "public_01"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        crowd.Update();
        EXPECT_EQ(crowd.m_strCrowdTexture, expected[i]);
        EXPECT_EQ(CountOf(expected[i]), seats);
        EXPECT_EQ(Textures().size(), materials);  // every picture was read
        clock.Advance(500);
        crowd.Update();  // not more than half a second yet
        EXPECT_EQ(crowd.m_strCrowdTexture, expected[i]);
        clock.Advance(1);
    }
    EXPECT_EQ(CountOf("crowd2"), 0);
    EXPECT_EQ(crowd.m_nCrowdFrame, 2);
}

TEST_F(CrowdTexture, AMissingPictureStillAdvances) {
    fs::remove(dir / "models" / "stadium" / "public_00.bmp");
    const int seats = CountOf("crowd2");
    crowd.SetGraphics(&graphics);
    crowd.m_bAnimate = 1;
    crowd.Update();
    EXPECT_EQ(crowd.m_nCrowdFrame, 1);
    clock.Advance(501);
    crowd.Update();
    EXPECT_EQ(crowd.m_strCrowdTexture, "public_01");
    EXPECT_EQ(crowd.m_nCrowdFrame, 2);
    EXPECT_EQ(CountOf("crowd2"), seats);  // the seats kept the picture they had
}
