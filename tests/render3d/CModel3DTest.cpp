/*
 * Checks the model class and its sky variant on a small textured box that the fixture writes as a
 * DFF file. Each test loads that file into a fresh model, changes it through the model's methods
 * and compares the clump's matrix, the stored angles or rendered pixels. Stored angles and
 * position are kept apart from the matrix, and several tests show where the two part ways. Loading
 * also sets the global image path, which later texture replacements rely on. The sky test replaces
 * the tick source, so that time moves only when the test says so.
 */
#include <cmath>

#include "EngineTestKit.h"
#include "engine/stream/Stream.h"
#include "platform/TickCount.h"
#include "render3d/CModel3D.h"
#include "render3d/CSkyModel3D.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

class CModel3DTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = ScratchDir("models");
        std::filesystem::create_directories(dir / "Player");
        // Each texture is one plain colour, so a single pixel tells which one is worn: red shirt,
        // blue team2, green ring.
        WriteBmp((dir / "Player" / "shirt.bmp").string(), 4, 4, {200, 0, 0, 255}, {200, 0, 0, 255});
        WriteBmp((dir / "Player" / "Team2.bmp").string(), 4, 4, {0, 0, 200, 255}, {0, 0, 200, 255});
        WriteBmp((dir / "Player" / "ring.bmp").string(), 4, 4, {0, 200, 0, 255}, {0, 200, 0, 255});
        WriteBmp((dir / "Player" / "ringmask.bmp").string(), 4, 4, {0, 0, 0, 255}, {255, 255, 255, 255});
        // An unlit box whose one material wears "shirt".
        ImageSetPath((dir / "Player/").string());
        auto clump = Clump::Create();
        auto box = MakeBox({1, 1, 1}, {255, 255, 255, 255});
        // Without lighting the box shows the texture's own colour, and no lights are needed.
        box->flags &= ~GeoLight;
        box->materials[0]->SetTexture(TextureRead("shirt", "").get());
        clump->AddAtomic(nullptr, box);
        file = (dir / "Player.DFF").string();
        auto out = Stream::Open(file, Stream::Mode::Write);
        ASSERT_TRUE(out && clump->StreamWrite(*out) && out->Close());
        // The shirt is dropped from memory and the path emptied, so that a model finds its texture
        // only if Load sets the path and reads the file itself.
        TexDictionary::Current().Clear();
        ImageSetPath("");
    }

    // Needs a loaded model, since it goes through the clump.
    static glm::mat4 Matrix(const CModel3D& m) { return m.GetClump()->GetFrame()->GetMatrix(); }
    static glm::vec3 Angles(const CModel3D& m) {
        glm::vec3 a;
        m.GetAngles(a.x, a.y, a.z);
        return a;
    }

    std::filesystem::path dir;
    std::string file;
};

// The time the sky sees. It is global because the tick source is a plain function that cannot
// carry state.
std::uint32_t g_now = 0;
std::uint32_t FakeTicks() { return g_now; }

}  // namespace

TEST_F(CModel3DTest, LoadsItsTexturesFromTheFolderNamedAfterTheFile) {
    CModel3D model;
    ASSERT_NE(model.Load(file.c_str()), nullptr);
    EXPECT_EQ(std::string(model.GetPath()), file);
    // The folder is the file's name without its extension, with a slash at the end.
    EXPECT_EQ(ImageGetPath(), (dir / "Player/").string());
    const Texture* t = model.GetClump()->Atomics()[0]->geometry->materials[0]->GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetName(), "shirt");

    // A model without a clump stays usable: its calls answer 0, apart from ReplaceTexture, which
    // answers 1 as there is nothing to replace.
    CModel3D missing;
    EXPECT_EQ(missing.Load((dir / "none.dff").string().c_str()), nullptr);
    EXPECT_STREQ(missing.GetPath(), "");
    CBox3D box;
    EXPECT_EQ(missing.GetBoundingBox(box), 0);
    EXPECT_EQ(missing.SetScale(2), 0);
    EXPECT_EQ(missing.DrawWireframe(), 0);
    EXPECT_EQ(missing.ReplaceTexture("a", "b", "", 0), 1);
    EXPECT_EQ(missing.SaveDff((dir / "x.dff").string().c_str()), 0);
    // Unlike a missing file, a name that is too long is turned down before anything changes, so
    // the earlier clump stays.
    const std::string tooLong(300, 'a');
    EXPECT_EQ(model.Load(tooLong.c_str()), nullptr);
    EXPECT_NE(model.GetClump(), nullptr) << "a name that does not fit changes nothing";
}

TEST_F(CModel3DTest, AnglesKeepOneAxisAndWrapOnlyY) {
    struct Step {
        char op;  // X, Y, Z rotate; y, z set angle
        float value;
        glm::vec3 angles;
    };
    // Turning about one axis sets the other two stored angles to 0, so X 400 followed by Y 5
    // leaves just 5. Y is brought into one turn, -10 to 350 and 370 to 10, while X keeps its 400.
    // Setting an angle replaces it: 30 and then 50 gives 50, not 80.
    const std::vector<std::vector<Step>> cases = {
        {{'Y', -10, {0, 350, 0}}},
        {{'Y', 370, {0, 10, 0}}},
        {{'X', 400, {400, 0, 0}}, {'Y', 5, {0, 5, 0}}},
        {{'Z', 30, {0, 0, 30}}, {'z', 50, {0, 0, 50}}},
    };
    for (const auto& steps : cases) {
        CModel3D model;
        ASSERT_TRUE(model.Load(file.c_str()));
        for (const Step& s : steps) {
            switch (s.op) {
                case 'X': model.RotateX(s.value); break;
                case 'Y': model.RotateY(s.value); break;
                case 'Z': model.RotateZ(s.value); break;
                case 'y': model.SetAngleY(s.value); break;
                case 'z': model.SetAngleZ(s.value); break;
            }
            ExpectVecNear(Angles(model), s.angles);
        }
    }
    CModel3D model;
    ASSERT_TRUE(model.Load(file.c_str()));
    // The stored angle is 350, but the matrix turns by -10, which tips the right vector towards
    // +z.
    model.RotateY(-10);  // the clump turns by the value given
    ExpectVecNear(Right(Matrix(model)), {std::cos(glm::radians(10.0f)), 0, std::sin(glm::radians(10.0f))});
}

TEST_F(CModel3DTest, PositionDropsTheTurnWhileTheStoredAngleStays) {
    CModel3D model;
    ASSERT_TRUE(model.Load(file.c_str()));
    model.RotateY(90);
    // Placing the model rebuilds the matrix from the position alone, so the view direction is back
    // at +z while the stored angle still says 90.
    model.SetPosition(1, 2, 3);
    ExpectVecNear(At(Matrix(model)), {0, 0, 1});
    ExpectVecNear(Pos(Matrix(model)), {1, 2, 3});
    EXPECT_EQ(Angles(model).y, 90);
    // The stored angle is 90 already, so there is nothing left to turn and the matrix stays
    // straight.
    model.SetAngleY(90);
    ExpectVecNear(At(Matrix(model)), {0, 0, 1});

    // Sets position and Z angle in one go and clears the stored Y angle; here the turn does reach
    // the matrix.
    model.SetPlacement(1, 2, 3, 45);
    ExpectVecNear(Angles(model), {0, 0, 45});
    ExpectVecNear(Right(Matrix(model)), {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    ExpectVecNear(Pos(Matrix(model)), {1, 2, 3});

    EXPECT_EQ(model.SetScale(2), 1);
    // The scale is applied after the move, so it doubles the position in the matrix as well, while
    // the stored position stays (1, 2, 3).
    ExpectVecNear(Pos(Matrix(model)), {2, 4, 6});
    float x, y, z;
    model.GetPosition(x, y, z);
    ExpectVecNear({x, y, z}, {1, 2, 3});
}

TEST_F(CModel3DTest, BoundingBoxIsTheFirstAtomicsOwnOrEmpty) {
    CModel3D model;
    ASSERT_TRUE(model.Load(file.c_str()));
    model.SetPosition(10, 0, 0);
    CBox3D box;
    ASSERT_EQ(model.GetBoundingBox(box), 1);
    // The box is in the geometry's own space, so the move by 10 does not show.
    EXPECT_EQ(box.min.x, -1);
    EXPECT_EQ(box.max.z, 1);
    model.GetClump()->Atomics()[0]->geometry->morphTargets[0].positions.clear();
    model.GetBoundingBox(box);
    // With no points the limits keep their starting values, the largest float as minimum and its
    // negative as maximum, so an empty box is recognised by min being greater than max.
    EXPECT_EQ(box.min.x, 3.4028235e38f);
    EXPECT_EQ(box.max.y, -3.4028235e38f);
}

TEST_F(CModel3DTest, SaveDffWantsADffNameAndWritesWhatLoadsBack) {
    CModel3D model;
    ASSERT_TRUE(model.Load(file.c_str()));
    struct Case {
        std::string name;
        int result;
    };
    // The last three letters decide, in any mix of case and even without a dot, which is why plain
    // "dff" is accepted.
    for (const Case& c : {Case{"copy.DFF", 1}, Case{"copy.Dff", 1}, Case{"copy.dff", 1}, Case{"copy.bsp", 0},
                          Case{"ff", 0}, Case{"dff", 1}}) {
        // "ff" is passed without the folder, because only a name shorter than three characters in
        // full reaches the length check.
        const std::string path = c.name.size() < 3 ? c.name : (dir / c.name).string();
        EXPECT_EQ(model.SaveDff(path.c_str()), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        }
    }
    // The name is fine but the folder does not exist, so the file cannot be opened and the result
    // is 0.
    EXPECT_EQ(model.SaveDff((dir / "nofolder" / "x.dff").string().c_str()), 0);
    CModel3D copy;
    ASSERT_TRUE(copy.Load((dir / "copy.dff").string().c_str()));
    EXPECT_EQ(copy.GetClump()->Atomics()[0]->geometry->triangles, model.GetClump()->Atomics()[0]->geometry->triangles);
}

TEST_F(CModel3DTest, RetexturedModelShowsTheNewTextureAndItsDebugLines) {
    CModel3D model;
    ASSERT_TRUE(model.Load(file.c_str()));
    // The front face is then 5 away, so its edges lie 800 / 5 = 160 pixels either side of the
    // centre, at 240 and 560.
    model.SetPosition(0, 0, 6);
    auto render = [&](const std::string& name, bool lines) {
        BeginFrame();
        model.GetClump()->Render();
        if (lines) {
            // The box of a cube runs along its outer edges: drawn last, it shows there in
            // yellow over the mesh, whose diagonals stay cyan.
            model.DrawWireframe();
            model.DrawBoundingBox(nullptr);
        }
        EndFrame();
        return Grab(name);
    };
    EXPECT_TRUE(Near(PixelAt(render("model_shirt", false), 400, 300), {200, 0, 0, 255}));
    model.ReplaceTexture("SHIRT", "team2", "", 0);  // exact match only: nothing changes
    EXPECT_TRUE(Near(PixelAt(render("model_same", false), 400, 300), {200, 0, 0, 255}));
    // A last argument of 1 matches part of a name and ignores case, so "SH" finds "shirt"; with 0
    // the whole name must match.
    model.ReplaceTexture("SH", "team2", "", 1);
    EXPECT_TRUE(Near(PixelAt(render("model_team2", false), 400, 300), {0, 0, 200, 255}));
    model.SetTexture("ring");
    const Image lines = render("model_lines", true);
    // Across the middle row: the box's left and right edges, and the mesh's diagonal.
    const auto count = [&](int x0, int x1, RGBA colour) {
        int n = 0;
        // A match adds 1, so the sum is the number of pixels in that colour.
        for (int x = x0; x < x1; ++x) n += Near(PixelAt(lines, x, 300), colour);
        return n;
    };
    constexpr RGBA kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255};
    EXPECT_GT(count(230, 250, kYellow), 0) << "the box's left edge";
    EXPECT_GT(count(550, 570, kYellow), 0) << "the box's right edge";
    EXPECT_GT(count(390, 410, kCyan), 0) << "the mesh's diagonal";
    EXPECT_EQ(count(230, 250, kCyan) + count(550, 570, kCyan), 0) << "the box covers the outer edges";
    // Off the diagonal, which crosses row 310 only 10 pixels from the centre, the new green
    // texture shows between the lines.
    EXPECT_TRUE(Near(PixelAt(lines, 450, 310), {0, 200, 0, 255})) << Show(PixelAt(lines, 450, 310));

    // A replacement that cannot be read leaves the matching materials untextured.
    model.ReplaceTexture("ring", "ringB", "ringmask", 0);
    const Texture* none = model.GetClump()->Atomics()[0]->geometry->materials[0]->GetTexture();
    EXPECT_EQ(none, nullptr) << "no file ringB: the matching material loses its texture";
}

TEST_F(CModel3DTest, SkyTurnsOnlyAfterMoreThan100MsAndStaysPut) {
    g_now = 1000;
    // The tick source serves the whole process, so the former one is kept and put back at the end.
    // It is replaced before the sky exists, so that the sky's first time is 1000.
    const auto former = platform::SetTickSource(FakeTicks);
    CSkyModel3D sky;
    ASSERT_TRUE(sky.Load(file.c_str()));
    // The sky ignores its position, in the stored values as well as in the matrix.
    sky.SetPosition(5, 5, 5);
    float x, y, z;
    sky.GetPosition(x, y, z);
    ExpectVecNear({x, y, z}, {0, 0, 0});
    ExpectVecNear(Pos(Matrix(sky)), {0, 0, 0});
    // Exactly 100 ms have passed, which is not enough; 1101 is the first tick that turns it.
    g_now = 1100;
    sky.Animate();
    EXPECT_EQ(Angles(sky).z, 0);
    g_now = 1101;
    sky.Animate();
    EXPECT_NEAR(Angles(sky).z, 0.15f, 1e-6f);
    // No time has passed since the last turn, so nothing is added.
    sky.Animate();
    EXPECT_NEAR(Angles(sky).z, 0.15f, 1e-6f);
    // However long the gap, one call adds one step of 0.15, so the angle is now 0.30.
    g_now = 0xFFFFFFF0u;  // across the counter's wrap
    sky.Animate();
    // The unsigned difference across the wrap is 0x60 - 0xFFFFFFF0 = 0x70, or 112 ms, which is
    // over 100 and adds the third step, making 0.45.
    g_now = 0x00000060u;
    sky.Animate();
    EXPECT_NEAR(Angles(sky).z, 0.45f, 1e-5f);
    platform::SetTickSource(former);
}
