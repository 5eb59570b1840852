/*
 * Drives a started monitor through its view and compares what the view holds with the document it
 * plays. Cycles of a match log go from the store to the scene's players and ball, keys go as
 * messages into the world's queue, and a timer tick swaps the crowd's texture. The world's lock is
 * shared with the thread that delivers messages, so the tests hold it to read or freeze what that
 * thread may change, and let go of it before they wait for progress.
 */
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>
#include <QTest>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "MonitorSupport.h"
#include "agents/CMAS_Message.h"
#include "audio/Device.h"
#include "engine/render/Raster.h"
#include "engine/render/Texture.h"
#include "matchdata/CycleState.h"
#include "platform/MessageBox.h"
#include "platform/TickCount.h"

namespace {

// Brings an angle into -180 to 180 by whole turns: 170 + 180 = 350 becomes -10. Both ends are left
// as they are. The angle must be finite, since taking 360 from infinity would never end the loop.
float Wrapped(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

}  // namespace

using MonitorViewTest = MonitorTest;

TEST_F(MonitorViewTest, CyclesAreCopiedMirroredInTheSecondHalf) {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    ASSERT_TRUE(PlayTo(0));
    EXPECT_EQ(View()->m_bFirstData, 0);
    // The first data started the director, which activates the players afresh: wait for that.
    ASSERT_TRUE(PumpUntil([&] {
        // Taken afresh at each poll and released on return, so the delivery thread can work
        // between polls.
        std::lock_guard lock(View()->m_World.GetLock());
        for (const auto& player : View()->m_pPlayers)
            if (!player->m_pViewTriangle) return false;
        return true;
    }));

    for (const bool secondHalf : {false, true}) {
        const int n = secondHalf ? 31 : 30;
        // Set before the jump, because the half decides whether the players of the cycle are
        // copied mirrored.
        Store()->m_bFirstHalf = secondHalf ? 0 : 1;
        Store()->GotoCycle(n);
        ASSERT_TRUE(PlayTo(n));
        // Held until the end of this pass only: the next PlayTo needs message delivery to go on.
        std::lock_guard lock(View()->m_World.GetLock());
        const float sign = secondHalf ? -1.0f : 1.0f;
        int compared = 0;
        for (int k = 0; k < CTavrinoxView::kPlayers; ++k) {
            const CPlayerState* state = Store()->GetPlayerState(k, n);
            if (!state) continue;
            ++compared;
            const CAgentPlayer& player = *View()->m_pPlayers[k];
            EXPECT_NEAR(player.m_NewField.x, sign * state->m_FieldPos.x, 0.01f) << k << " half " << secondHalf;
            // Mirroring through the centre also turns a player half round: a direction of 90 is
            // expected as 270 - 360 = -90.
            const float direction = secondHalf ? Wrapped(state->m_fDirection + 180.0f) : state->m_fDirection;
            EXPECT_NEAR(player.m_fAngle, direction, 1e-3f) << k;
            // Only the low 16 bits of the state reach the player.
            EXPECT_EQ(player.m_nState, state->m_nState & 0xFFFF) << k;
        }
        // Players without a state are skipped above, so the count keeps a log with gaps from
        // passing on few comparisons.
        EXPECT_EQ(compared, CTavrinoxView::kPlayers);
        const CBallState* ball = Store()->GetBallState(n);
        ASSERT_NE(ball, nullptr);
        // The ball is expected as stored in both halves, without the sign the players get.
        EXPECT_EQ(View()->m_pBall->m_FieldPos.x, ball->m_FieldPos.x);
        EXPECT_EQ(View()->m_pBall->m_FieldPos.y, ball->m_FieldPos.y);
    }

    // The marker follows the last player of a cycle whose state shows a kick or tackle.
    for (int n = 1; n < Store()->m_nCount; ++n) {
        int last = -1;
        // There is no break, so the highest number wins: with players 3 and 9 both marked, last is
        // 9.
        for (int k = 0; k < CTavrinoxView::kPlayers; ++k)
            if (const CPlayerState* s = Store()->GetPlayerState(k, n); s && (s->m_nState & 0xC6)) last = k;
        if (last < 0) continue;
        Store()->GotoCycle(n);
        ASSERT_TRUE(PlayTo(n));
        EXPECT_EQ(View()->m_Scene.m_Marker.m_nFollowedPlayer, last) << "cycle " << n;
        break;
    }

    // A new document puts the view back to waiting for its first data.
    app->GetDocument()->OnNewDocument();
    EXPECT_EQ(View()->m_bFirstData, 1);
    EXPECT_EQ(View()->m_nLastCycle, -1);
}

TEST_F(MonitorViewTest, CameraKeysPostToTheDirectorAtMostThreeOfAType) {
    ASSERT_TRUE(Start({}));
    CTavrinoxView* view = View();
    CMAS_World& world = view->m_World;
    // Holding the world's lock keeps the delivery thread from emptying the queue meanwhile.
    std::lock_guard lock(world.GetLock());
    // The lock is recursive, so key handlers, which run on this thread inside keyClick, can still
    // take it.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(view, Qt::Key_R);
        QTest::keyClick(view, Qt::Key_8);
        QTest::keyClick(view, Qt::Key_9);
    }
    // Five presses leave three pan and three zoom messages, while the resets are not capped. The
    // keys 8 and 9 force no camera; 3 does.
    EXPECT_EQ(world.CountMsgsOfType(MSG_PAN_OFFSET), 3);
    EXPECT_EQ(world.CountMsgsOfType(MSG_ZOOM_OFFSET), 3);
    EXPECT_EQ(world.CountMsgsOfType(MSG_RESET_CAMERAS), 5);
    EXPECT_EQ(world.CountMsgsOfType(MSG_FORCE_CAMERA), 0);
    QTest::keyClick(view, Qt::Key_3);
    EXPECT_EQ(world.CountMsgsOfType(MSG_FORCE_CAMERA), 1);
}

// The tick may come while another context is current (Qt composes the window in one of its
// own): the crowd's texture swap must still make its texture in the view's context.
TEST_F(MonitorViewTest, TheTickWorksInTheViewsContext) {
    ASSERT_TRUE(Start({}));
    CTavrinoxView* view = View();
    QOffscreenSurface surface;
    surface.create();
    // No share context is set, so texture names of the view's context are unknown in this one.
    QOpenGLContext other;
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(&surface));
    {
        // The swap is due, and its picture is read afresh.
        std::lock_guard lock(view->m_World.GetLock());
        CAgentPublic& crowd = *view->m_pPublic;
        crowd.m_dwTextureTick = platform::GetTickCount() - 2 * CAgentPublic::kTexturePeriod;
        const std::string next = "public_0" + std::to_string(crowd.m_nCrowdFrame);
        // A texture still in the dictionary could be used again, and the test would not see in
        // which context a new one is made.
        if (engine::Texture* read = engine::TexDictionary::Current().FindNamedTexture(next)) engine::TextureDestroy(read);
    }
    view->OnTimer(CTavrinoxView::kTimerId);
    EXPECT_EQ(QOpenGLContext::currentContext(), view->GetContext());

    engine::Texture* swapped = engine::TexDictionary::Current().FindNamedTexture(view->m_pPublic->m_strCrowdTexture);
    ASSERT_NE(swapped, nullptr);
    ASSERT_NE(swapped->GetRaster(), nullptr);
    const unsigned name = swapped->GetRaster()->GlName();
    ASSERT_NE(name, 0u);
    ASSERT_TRUE(other.makeCurrent(&surface));
    // Had the texture been made while this context was current, the name would be a texture here.
    EXPECT_FALSE(other.functions()->glIsTexture(name));
    other.doneCurrent();
}

// The box that tells of a missing sound device waits for the user; meanwhile the agents'
// messages must still be delivered, so the world's lock is free while it is open.
TEST_F(MonitorViewTest, TheNoSoundDeviceBoxLeavesMessageDeliveryRunning) {
    audio::DeviceChoice missing;
    missing.backend = audio::DeviceChoice::Backend::Loopback;
    // The device fails to be created on whatever machine the test runs, so the box is sure to be
    // asked for.
    missing.failCreate = audio::ErrInvalidParam;
    const audio::DeviceChoice former = audio::ChooseDevice(missing);
    std::vector<bool> deliveryFree;
    const platform::MessageBoxHandler formerBoxes =
        platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
            if (text.rfind("[CSound3D::InitDSound]", 0) == 0) {
                bool free = false;
                // The try must come from another thread: the mutex is recursive, so a try on this
                // thread would succeed even if this thread held it.
                std::thread delivery([&] {
                    std::recursive_mutex& lock = View()->m_World.GetLock();
                    if (lock.try_lock()) {
                        free = true;
                        lock.unlock();
                    }
                });
                delivery.join();
                deliveryFree.push_back(free);
            }
            return static_cast<int>(platform::IdOk);
        });
    const bool started = Start({}) && PumpUntil([&] { return !deliveryFree.empty(); });
    // Both settings go back before the first ASSERT, which leaves the function: the handler refers
    // to the local vector.
    platform::SetMessageBoxHandler(formerBoxes);
    audio::ChooseDevice(former);
    ASSERT_TRUE(started);
    EXPECT_EQ(deliveryFree, std::vector<bool>{true});
}
