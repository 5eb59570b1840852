/*
 * Checks the helpers for texture folders, texture swaps, model and world loading, cameras,
 * bounding boxes and debug lines, using files on disk and rendered pictures. The fixture writes
 * five small bitmaps into a scratch folder and points the image path at them; its tests build
 * clumps or worlds in memory, call a helper and read back names, matrices, the path or pixels. The
 * image path and the current texture dictionary are shared state: loads and texture swaps move the
 * path, and dropping a texture from the dictionary changes what a later load does.
 */
#include <cstring>
#include <filesystem>

#include "EngineTestKit.h"
#include "engine/render/Immediate.h"
#include "engine/stream/Stream.h"
#include "render3d/EngineUtility.h"
#include "support/TestPaths.h"

using namespace engine;

TEST(GetTextureFolder, CutsAtTheLastDotAfterTheFirstCharacter) {
    struct Case {
        std::string name, folder;
    };
    // Too long for the 256-byte buffer below: 254 characters of the name are kept, and the slash
    // and the terminating zero take the last two bytes.
    const std::string longName = std::string(300, 'a') + ".dff";
    // A dot at index 0 is no place to cut. When no later dot exists, one character is kept, so
    // "noext" gives "n/" and ".dff" gives "./". With several dots the last one counts: "a.b.c"
    // gives "a.b/".
    for (const Case& c : {Case{"models/PlayerA.DFF", "models/PlayerA/"}, Case{"models/Relvado01.Dff", "models/Relvado01/"},
                          Case{"models/stadium.bsp", "models/stadium/"}, Case{"a.b", "a/"}, Case{"", "/"},
                          Case{".dff", "./"}, Case{"noext", "n/"}, Case{"a.b.c", "a.b/"},
                          Case{longName, std::string(254, 'a') + "/"}}) {
        char folder[256];
        // The filling makes a missing terminator visible, since the string built from the buffer
        // would run on into the x characters.
        std::memset(folder, 'x', sizeof folder);
        EXPECT_EQ(GetTextureFolder(c.name.c_str(), folder), 1);
        EXPECT_EQ(std::string(folder), c.folder) << c.name;
    }
}

namespace {

class UtilityTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = ScratchDir("utility");
        std::filesystem::create_directories(dir / "model");
        // Three of the names share the prefix "shirt" once case is ignored, and two do not. This
        // is what separates exact from prefix matching in the tests below.
        for (const char* name : {"Shirt", "Shirt2", "shirtB", "legs", "number7"})
            WriteBmp((dir / "model" / (std::string(name) + ".bmp")).string(), 4, 4, {1, 2, 3, 255}, {1, 2, 3, 255});
        folder = (dir / "model/").string();
        // TextureRead is later called with bare names, so the path must be set before a test
        // dresses a clump. The trailing slash belongs to it.
        ImageSetPath(folder);
    }

    // One atomic whose materials carry the named textures.
    std::unique_ptr<Clump> Dressed(const std::vector<std::string>& names) {
        auto clump = Clump::Create();
        auto g = MakeBox({1, 1, 1}, {255, 255, 255, 255});
        // Emptying the list first makes material i carry names[i], whatever MakeBox had put there.
        g->materials.clear();
        for (const std::string& name : names) {
            auto m = std::make_shared<Material>();
            m->SetTexture(TextureRead(name, "").get());
            g->materials.push_back(m);
        }
        clump->AddAtomic(nullptr, g);
        return clump;
    }

    // A material without a texture appears as "-", so a lost texture can be told from an unchanged
    // one.
    static std::vector<std::string> Names(Clump& clump) {
        std::vector<std::string> names;
        for (const auto& m : clump.Atomics()[0]->geometry->materials)
            names.push_back(m->GetTexture() ? m->GetTexture()->GetName() : "-");
        return names;
    }

    std::filesystem::path dir;
    std::string folder;
};

}  // namespace

TEST_F(UtilityTest, ReplaceTextureMatchesExactlyOrByPrefixWithoutCase) {
    struct Case {
        const char* oldName;
        const char* newName;
        int mode;
        std::vector<std::string> after;
    };
    // Mode 0 compares whole names with case, so "shirt" leaves "Shirt" alone; mode 1 takes a
    // prefix and ignores case, so "shirt" catches Shirt, Shirt2 and shirtB. When the new texture
    // cannot be read, the matching material ends up with none.
    const std::vector<Case> cases = {
        {"Shirt", "number7", 0, {"number7", "Shirt2", "shirtB", "legs"}},
        {"shirt", "number7", 0, {"Shirt", "Shirt2", "shirtB", "legs"}},
        {"shirt", "number7", 1, {"number7", "number7", "number7", "legs"}},
        {"", "number7", 1, {"number7", "number7", "number7", "number7"}},
        {"legs", "missing", 0, {"Shirt", "Shirt2", "shirtB", "-"}},
    };
    const std::string base = (dir / "model").string();
    for (const Case& c : cases) {
        // Replacement changes the materials in place, so each case needs a freshly dressed clump.
        auto clump = Dressed({"Shirt", "Shirt2", "shirtB", "legs"});
        ClumpReplaceTexture(clump.get(), base.c_str(), c.oldName, c.newName, nullptr, c.mode);
        EXPECT_EQ(Names(*clump), c.after) << c.oldName << " mode " << c.mode;
        // The call leaves the image path at the base folder with a backslash added, also when no
        // material matched.
        EXPECT_EQ(ImageGetPath(), base + "\\");
    }
}

TEST_F(UtilityTest, SetTextureDressesEveryMaterialAndAMissingOneChangesNothing) {
    const std::string base = (dir / "model").string();
    auto clump = Dressed({"Shirt", "legs"});
    // Unlike ClumpReplaceTexture, which leaves a matching material bare when the new image is
    // missing, this call must keep the old textures.
    ClumpSetTexture(clump.get(), base, "nothere");
    EXPECT_EQ(Names(*clump), (std::vector<std::string>{"Shirt", "legs"}));
    // The file on disk is number7.bmp, so the read has to find it regardless of case.
    ClumpSetTexture(clump.get(), base, "NUMBER7");
    EXPECT_EQ(Names(*clump), (std::vector<std::string>{"NUMBER7", "NUMBER7"})) << "read under the name asked for";
}

TEST_F(UtilityTest, WorldReplaceTextureSwapsExactNamesOnly) {
    auto world = World::Create();
    for (const char* name : {"Shirt", "shirtB"}) {
        auto m = std::make_shared<Material>();
        m->SetTexture(TextureRead(name, "").get());
        world->materials.push_back(m);
    }
    const std::string base = (dir / "model").string();
    WorldReplaceTexture(world.get(), base.c_str(), "Nobody", "legs", 1);
    EXPECT_EQ(world->materials[0]->GetTexture()->GetName(), "Shirt");
    // "Shirt" agrees with the first five letters of "shirtB" apart from case, yet must stay: only
    // the full name counts.
    WorldReplaceTexture(world.get(), base.c_str(), "shirtB", "legs", 1);
    EXPECT_EQ(world->materials[0]->GetTexture()->GetName(), "Shirt");
    EXPECT_EQ(world->materials[1]->GetTexture()->GetName(), "legs");
}

TEST_F(UtilityTest, LoadingFindsOnlyTheRightChunkAndSetsTheImagePath) {
    auto world = World::Create();
    world->sectors.emplace_back();
    const std::string bsp = (dir / "Stadium.bsp").string();
    {
        auto out = Stream::Open(bsp, Stream::Mode::Write);
        // Close is part of the check because the file is read straight back. The inner scope also
        // ends the stream's life before the loads.
        ASSERT_TRUE(out && world->StreamWrite(*out) && out->Close());
    }
    // The file holds a world, so a search for a clump comes back empty. The image path is set all
    // the same, from the file name: Stadium.bsp gives Stadium/.
    EXPECT_FALSE(LoadClump(bsp.c_str()));
    EXPECT_EQ(ImageGetPath(), (dir / "Stadium/").string());
    EXPECT_TRUE(LoadWorld(bsp.c_str()));
    EXPECT_FALSE(LoadWorld((dir / "missing.bsp").string().c_str()));
}

TEST_F(UtilityTest, ModelLoadsOfOneFileGiveCopiesUntilTheFileOrATextureChanges) {
    const std::string dff = (dir / "model.dff").string();
    // The x passed in ends up in the root frame's translation, so the matrix of a loaded clump
    // tells which write it came from.
    auto write = [&](float x) {
        auto clump = Dressed({"Shirt", "legs"});
        clump->GetFrame()->Translate({x, 0, 0}, Combine::Replace);
        auto out = Stream::Open(dff, Stream::Mode::Write);
        ASSERT_TRUE(out && clump->StreamWrite(*out) && out->Close());
    };
    write(1);
    auto first = LoadClump(dff.c_str());
    // Moving the path away shows that a repeated load of the same file also sets it back to
    // model/.
    ImageSetPath("elsewhere/");
    auto second = LoadClump(dff.c_str());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ImageGetPath(), folder);
    // Separate geometry is what lets the owner of one clump change it without touching another's.
    EXPECT_NE(first->Atomics()[0]->geometry.get(), second->Atomics()[0]->geometry.get());
    EXPECT_EQ(Names(*second), (std::vector<std::string>{"Shirt", "legs"}));
    // What the owner of one changes does not reach the next load.
    ClumpSetTexture(first.get(), folder.c_str(), "number7");
    first->GetFrame()->Translate({0, 9, 0}, Combine::Replace);
    auto third = LoadClump(dff.c_str());
    EXPECT_EQ(Names(*third), (std::vector<std::string>{"Shirt", "legs"}));
    EXPECT_EQ(third->GetFrame()->GetMatrix()[3], glm::vec4(1, 0, 0, 1));

    // A texture dropped from the dictionary is read anew, as a first load reads it.
    Texture* shirt = third->Atomics()[0]->geometry->materials[0]->GetTexture();
    // From here on the old pointer serves only for comparing addresses.
    TextureDestroy(shirt);
    auto fourth = LoadClump(dff.c_str());
    ASSERT_TRUE(fourth);
    EXPECT_NE(fourth->Atomics()[0]->geometry->materials[0]->GetTexture(), shirt);
    EXPECT_EQ(TexDictionary::Current().FindNamedTexture("Shirt"), fourth->Atomics()[0]->geometry->materials[0]->GetTexture());

    // A file written again is read again, also when its size and time stay: a rewrite within
    // one tick of a coarse file clock keeps the time, as setting it back does.
    const auto before = std::filesystem::last_write_time(dff);
    write(2);
    // The two files differ in the translation value alone, 1 against 2, so their sizes match. With
    // the time put back, only the contents show the change.
    std::filesystem::last_write_time(dff, before);
    auto fifth = LoadClump(dff.c_str());
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->GetFrame()->GetMatrix()[3], glm::vec4(2, 0, 0, 1));
    ForgetLoadedClump();
}

TEST_F(UtilityTest, CameraMovesByTheWorldOriginWhenAddedAndBackWhenRemoved) {
    auto world = World::Create();
    world->origin = {10, 0, 5};
    cameraFrame->Translate({1, 2, 3}, Combine::Replace);
    // Precat puts the rotation before the translation already there, so the camera turns on the
    // spot and stays at (1, 2, 3).
    cameraFrame->Rotate({0, 1, 0}, 90, Combine::Precat);
    ASSERT_EQ(CameraAddToWorld(world.get(), camera.get()), 1);
    EXPECT_EQ(camera->GetWorld(), world.get());
    // The move follows the camera's own axes: its x axis now points along world -z.
    const glm::vec3 p = Pos(cameraFrame->GetMatrix());
    // The origin's 10 along the camera's x axis goes to world -z, giving 3 - 10 = -7. Its 5 along
    // the camera's z axis goes to world +x, giving 1 + 5 = 6.
    EXPECT_NEAR(p.x, 1 + 5, 1e-4f);
    EXPECT_NEAR(p.z, 3 - 10, 1e-4f);
    ASSERT_EQ(CameraRemoveFromWorld(world.get(), camera.get()), 1);
    EXPECT_EQ(camera->GetWorld(), nullptr);
    EXPECT_EQ(CameraRemoveFromWorld(nullptr, camera.get()), 0);
    // A newly created camera has no frame, so there is nothing to move and the call returns 0.
    auto frameless = Camera::Create();
    EXPECT_EQ(CameraAddToWorld(world.get(), frameless.get()), 0);
}

TEST_F(UtilityTest, BoundingBoxInterpolatesBetweenMorphTargets) {
    auto clump = Clump::Create();
    auto g = std::make_shared<Geometry>();
    g->morphTargets.resize(2);
    g->morphTargets[0].positions = {{0, 0, 0}, {1, 2, 3}};
    g->morphTargets[1].positions = {{2, 2, 2}, {3, 4, 5}};
    Atomic* atomic = clump->AddAtomic(nullptr, g);
    BBox box{};
    // The interpolator is still untouched here, so the box is that of target 0.
    ASSERT_EQ(ClumpGetBoundingBox(clump.get(), &box), 1);
    EXPECT_EQ(box.sup, glm::vec3(1, 2, 3));
    EXPECT_EQ(box.inf, glm::vec3(0, 0, 0));
    atomic->interpolator.endTarget = 1;
    // Position 0.5 of a time of 1 lies halfway between the targets: (1, 2, 3) and (3, 4, 5) give
    // (2, 3, 4), and (0, 0, 0) and (2, 2, 2) give (1, 1, 1).
    atomic->interpolator.position = 0.5f;
    atomic->interpolator.time = 1.0f;
    AtomicGetBoundingBox(atomic, &box);
    EXPECT_EQ(box.sup, glm::vec3(2, 3, 4));
    EXPECT_EQ(box.inf, glm::vec3(1, 1, 1));
    auto empty = Clump::Create();
    EXPECT_EQ(ClumpGetBoundingBox(empty.get(), &box), 0);
}

TEST_F(UtilityTest, WireMeshGoesInBatchesOfAtMostAThousandVertices) {
    struct Case {
        int triangles, batches, vertices;
    };
    // Each triangle takes 6 vertices, two for each edge, and is not split between batches. A batch
    // thus holds at most 166 triangles or 996 vertices, and 2000 triangles need 13 batches where
    // 12 full thousands would have done.
    for (const Case c : {Case{1, 1, 6}, Case{200, 2, 1200}, Case{2000, 13, 12000}}) {
        auto clump = Clump::Create();
        auto g = std::make_shared<Geometry>();
        g->morphTargets.resize(1);
        g->morphTargets[0].positions = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}};
        g->triangles.assign(c.triangles, Triangle{{0, 1, 2}, 0});
        Atomic* atomic = clump->AddAtomic(nullptr, g);
        BeginFrame();
        // The counters are shared and add up, so they are cleared just before the draw that is
        // measured.
        GetIm3DCounters() = {};
        AtomicDrawWireframe(atomic);
        EXPECT_EQ(GetIm3DCounters().batches, c.batches) << c.triangles;
        EXPECT_EQ(GetIm3DCounters().vertices, c.vertices) << c.triangles;
        EndFrame();
        if (c.triangles == 1) {
            const Image picture = Grab("wireframe");
            // The bottom edge at y = -1, z = 5 lies 1 / 5 / 0.375 of the half-height below the centre.
            bool cyan = false;
            // 1 / 5 / 0.375 is 0.533, and times 300 it is 160, so the edge is expected at row 460.
            // Two rows either way allow for rounding.
            for (int y = 458; y <= 462; ++y) cyan = cyan || Near(PixelAt(picture, 400, y), {0, 255, 255, 255});
            EXPECT_TRUE(cyan);
        }
    }
}

TEST_F(UtilityTest, BoundingBoxLinesFollowTheAtomicsFrame) {
    auto clump = Clump::Create();
    Atomic* atomic = clump->AddAtomic(nullptr, MakeBox({1, 1, 1}, {0, 0, 0, 255}));
    // The atomic was added without a frame of its own and the clump's frame is moved, so the box
    // reaches z = 7 to 9 only if the drawing takes that move into account.
    clump->GetFrame()->Translate({0, 0, 8}, Combine::Replace);
    BBox box{glm::vec3(1), glm::vec3(-1)};
    BeginFrame();
    AtomicDrawBoundingBox(atomic, &box);
    EndFrame();
    const Image picture = Grab("bounding_box");
    // The front face's left edge (x = +1 at z = 7) is 1 / 7 / 0.5 of the half-width left.
    const int x = 400 - static_cast<int>(400.0f / 7.0f / 0.5f);
    bool yellow = false;
    // 400 / 7 / 0.5 is 114 after the cut, which puts the edge at column 286. One column either
    // side allows for rounding, and row 300 crosses the edge at mid-height.
    for (int dx = -1; dx <= 1; ++dx) yellow = yellow || Near(PixelAt(picture, x + dx, 300), {255, 255, 0, 255});
    EXPECT_TRUE(yellow) << Show(PixelAt(picture, x, 300));
}
