/*
 * Checks the matrix conventions of the scene code with small cases that can be worked out by hand:
 * how frames combine transformations, how a child's world matrix follows its parent, how a
 * bounding box grows from empty and where the camera's view matrix puts a point.
 */
#include "EngineTestKit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Frame.h"

using namespace engine;

TEST(Frame, CombineModesActInOwnOrParentAxes) {
    struct Case {
        Combine combine;
        glm::vec3 position;
        glm::vec3 at;
    };
    // A frame at (1, 0, 0) turned 90 degrees about Y: pre-concatenation turns it on the
    // spot, post-concatenation swings it about the parent's origin, replace drops the move.
    for (const Case& c : {Case{Combine::Precat, {1, 0, 0}, {1, 0, 0}}, Case{Combine::Postcat, {0, 0, -1}, {1, 0, 0}},
                          Case{Combine::Replace, {0, 0, 0}, {1, 0, 0}}}) {
        auto f = Frame::Create();
        f->Translate({1, 0, 0}, Combine::Replace);
        f->Rotate({0, 1, 0}, 90, c.combine);
        ExpectVecNear(Pos(f->GetMatrix()), c.position);
        ExpectVecNear(At(f->GetMatrix()), c.at);
    }
}

TEST(Frame, ScalePostConcatenatedScalesTheTranslation) {
    auto f = Frame::Create();
    f->Translate({1, 2, 3}, Combine::Replace);
    f->Scale({2, 2, 2}, Combine::Postcat);
    ExpectVecNear(Pos(f->GetMatrix()), {2, 4, 6});
    ExpectVecNear(Right(f->GetMatrix()), {2, 0, 0});
}

TEST(Frame, WorldMatrixFollowsTheHierarchyAndChildrenKeepTheirOrder) {
    auto root = Frame::Create();
    auto a = Frame::Create();
    auto b = Frame::Create();
    root->AddChild(a.get());
    root->AddChild(b.get());
    root->Translate({0, 5, 0}, Combine::Replace);
    root->Rotate({0, 0, 1}, 90, Combine::Precat);
    a->Translate({1, 0, 0}, Combine::Replace);
    // The root's turn about Z takes the child's (1, 0, 0) to (0, 1, 0), and its move adds (0, 5,
    // 0).
    ExpectVecNear(Pos(a->GetLTM()), {0, 6, 0});
    ASSERT_EQ(root->GetChildren().size(), 2u);
    EXPECT_EQ(root->GetChildren()[0], a.get());
    EXPECT_EQ(root->GetChildren()[1], b.get());
    // A destroyed child leaves its parent's list, and a destroyed parent clears the link in its
    // children without destroying them: b is still owned here.
    a.reset();
    ASSERT_EQ(root->GetChildren().size(), 1u);
    root.reset();
    EXPECT_EQ(b->GetParent(), nullptr);
}

TEST(BBox, EmptyBoxTakesTheFirstPoint) {
    BBox box = BBox::Empty();
    // The upper corner starts at the lowest float and the lower corner at the highest, so any
    // first point replaces both.
    EXPECT_EQ(box.sup.x, -3.4028235e38f);
    EXPECT_EQ(box.inf.y, 3.4028235e38f);
    box.AddPoint({1, 2, 3});
    ExpectVecNear(box.sup, {1, 2, 3});
    ExpectVecNear(box.inf, {1, 2, 3});
}

TEST(CameraViewMatrix, MapsTheViewOntoZeroToOneFromTheTopLeft) {
    auto camera = Camera::Create();
    auto frame = Frame::Create();
    camera->SetFrame(frame.get());
    camera->SetViewWindow({0.5f, 0.375f});
    frame->Translate({0, 0, -10}, Combine::Replace);  // world +X shows on the left of the picture
    struct Case {
        glm::vec3 world;
        glm::vec2 raster;
    };
    // At distance 10 the view reaches 10 x 0.5 = 5 sideways and 10 x 0.375 = 3.75 upwards, which
    // puts these points on the corners of the picture.
    for (const Case& c : {Case{{5, 3.75f, 0}, {0, 0}}, Case{{-5, -3.75f, 0}, {1, 1}}, Case{{0, 0, 30}, {0.5f, 0.5f}}}) {
        const glm::vec4 v = camera->GetViewMatrix() * glm::vec4(c.world, 1.0f);
        // The division is by z, not w: this matrix leaves the perspective divisor in z.
        EXPECT_NEAR(v.x / v.z, c.raster.x, 1e-5f);
        EXPECT_NEAR(v.y / v.z, c.raster.y, 1e-5f);
    }
}
