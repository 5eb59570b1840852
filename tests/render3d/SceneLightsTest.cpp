/*
 * Creates the scene's ambient and directional light in a world, switches the ambient one's world
 * lighting on and off, and destroys both. The lights are reached through global getters, which
 * give null before creation and after destruction.
 */
#include "EngineTestKit.h"
#include "render3d/SceneLights.h"

using namespace engine;

TEST(SceneLights, FlagsGoThreeOneThreeAndTheSunShinesUpAndBack) {
    auto world = World::Create();
    EXPECT_EQ(CreateLights(nullptr), nullptr);
    EXPECT_EQ(GetAmbientLight(), nullptr);
    ASSERT_EQ(CreateLights(world.get()), world.get());
    ASSERT_TRUE(GetAmbientLight() && GetDirectionalLight());
    EXPECT_EQ(world->Lights().size(), 2u);
    EXPECT_EQ(GetAmbientLight()->GetFlags(), 1u) << "created with world lighting off";
    EXPECT_EQ(GetDirectionalLight()->GetFlags(), 1u);
    EXPECT_EQ(GetDirectionalLight()->GetColour(), glm::vec3(0.1f));
    EXPECT_EQ(GetDirectionalLight()->GetRadius(), 2.0f);
    // 0.34202 and 0.93969 are the sine and cosine of 20 degrees.
    ExpectVecNear(At(GetDirectionalLight()->GetFrame()->GetLTM()), {0, 0.34202f, -0.93969f});
    for (auto [on, flags] : {std::pair{1, 3u}, std::pair{0, 1u}, std::pair{1, 3u}}) {
        SetAmbientLightsWorld(on);
        EXPECT_EQ(GetAmbientLight()->GetFlags(), flags);
        EXPECT_EQ(GetDirectionalLight()->GetFlags(), 1u);
    }
    EXPECT_EQ(DestroyLights(world.get()), world.get());
    EXPECT_TRUE(world->Lights().empty());
    // Destroying twice, or switching lights that are gone, must do no harm.
    EXPECT_EQ(DestroyLights(world.get()), world.get());
    EXPECT_EQ(DestroyLights(nullptr), nullptr);
    SetAmbientLightsWorld(1);
    EXPECT_EQ(GetAmbientLight(), nullptr);
}
