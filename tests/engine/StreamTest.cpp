/*
 * Writes clumps and worlds to stream files, reads them back and compares the results, and feeds
 * the readers damaged and older data. The fixture supplies a scratch directory that also holds the
 * texture, a clump rich in optional parts, and the write and read steps that the clump tests chain
 * together. Worlds are built by hand from two walls on either side of a dividing plane, and serve
 * the round trip, the line queries and the rendering tests alike. A reader signals refusal with a
 * null result, so tests check that before looking inside.
 */
#include <fstream>
#include <functional>

#include "AnimatedModels.h"
#include "EngineTestKit.h"
#include "engine/stream/Stream.h"
#include "engine/scene/World.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// Gives each test its scratch directory and makes that the image path, so a texture named in a
// model file can be loaded again while the model is read.
class StreamTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = ScratchDir("stream");
        WriteBmp((dir / "Skin.bmp").string(), 8, 8, {10, 20, 30, 255}, {10, 20, 30, 255});
        ImageSetPath(dir.string() + "/");
    }

    // Fills in parts that a plain box lacks, so that losing one in the stream is noticed: a child
    // frame with a turn, an offset and extension bytes, a second morph target, vertex colours, a
    // textured second material, and a second atomic on the child.
    std::unique_ptr<Clump> MakeClump() {
        auto clump = Clump::Create();
        Frame* child = clump->AddFrame(clump->GetFrame());
        child->Translate({1, 2, 3}, Combine::Replace);
        child->Rotate({0, 1, 0}, 30, Combine::Precat);
        // Three bytes are not a whole number of 32-bit words, so the length has to be kept
        // exactly.
        child->extension.push_back({0x0253F2FE, {'a', 'r', 'm'}});
        auto morph = MakeBox({1, 2, 3}, {200, 100, 50, 255});
        MorphTarget second = morph->morphTargets[0];
        for (glm::vec3& p : second.positions) p *= 2.0f;
        morph->morphTargets.push_back(second);
        morph->flags |= GeoPrelit;
        // The flag announces vertex colours, so there must be one for each vertex.
        morph->prelit.assign(morph->NumVertices(), RGBA{1, 2, 3, 4});
        auto textured = std::make_shared<Material>();
        textured->SetTexture(TextureRead("skin", "").get());
        morph->materials.push_back(textured);
        // Triangle 3 uses the second material, so the material indices are not all 0.
        morph->triangles[3].material = 1;
        clump->AddAtomic(clump->GetFrame(), morph);
        clump->AddAtomic(child, MakeBox({0.5f, 0.5f, 0.5f}, {9, 8, 7, 255}));
        return clump;
    }

    // Uses one fixed path, so each call replaces the file of the call before. A failed write is
    // recorded as a test failure, yet the path is still returned.
    std::string Write(const Clump& clump) {
        const std::string path = (dir / "model.dff").string();
        auto out = Stream::Open(path, Stream::Mode::Write);
        EXPECT_TRUE(out && clump.StreamWrite(*out) && out->Close());
        return path;
    }

    // Gives null when the file does not open, when it has no clump chunk, or when the clump itself
    // is refused. FindChunk's size and version go on to StreamRead, which needs them to interpret
    // the contents.
    static std::unique_ptr<Clump> ReadClump(const std::string& path) {
        auto in = Stream::Open(path, Stream::Mode::Read);
        std::uint32_t size = 0, version = 0;
        if (!in || !in->FindChunk(ChunkClump, &size, &version)) return nullptr;
        return Clump::StreamRead(*in, size, version);
    }

    std::filesystem::path dir;
};

// Checks the lengths before indexing. A failed ASSERT leaves this helper only, and the calling
// test goes on.
void ExpectGeometryEqual(const Geometry& a, const Geometry& b) {
    // Compares the low eight flag bits and leaves the higher ones out.
    EXPECT_EQ(a.flags & 0xFF, b.flags & 0xFF);
    EXPECT_EQ(a.triangles, b.triangles);
    ASSERT_EQ(a.morphTargets.size(), b.morphTargets.size());
    for (std::size_t m = 0; m < a.morphTargets.size(); ++m) {
        EXPECT_EQ(a.morphTargets[m].positions, b.morphTargets[m].positions);
        EXPECT_EQ(a.morphTargets[m].normals, b.morphTargets[m].normals);
    }
    EXPECT_EQ(a.texCoords, b.texCoords);
    EXPECT_EQ(a.prelit, b.prelit);
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (std::size_t i = 0; i < a.materials.size(); ++i) {
        EXPECT_EQ(a.materials[i]->colour, b.materials[i]->colour);
        EXPECT_EQ(a.materials[i]->surface, b.materials[i]->surface);
        // Textures are compared by presence and name, not by pointer, because the one read back
        // may be a different object.
        EXPECT_EQ(a.materials[i]->GetTexture() != nullptr, b.materials[i]->GetTexture() != nullptr);
        if (a.materials[i]->GetTexture() && b.materials[i]->GetTexture()) {
            EXPECT_EQ(a.materials[i]->GetTexture()->GetName(), b.materials[i]->GetTexture()->GetName());
        }
    }
}

}  // namespace

TEST_F(StreamTest, AClumpWrittenIsReadBackEqual) {
    auto clump = MakeClump();
    const std::string path = Write(*clump);
    TexDictionary::Current().Clear();  // the texture is read again from its file
    auto back = ReadClump(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Frames().size(), 2u);
    EXPECT_EQ(back->Frames()[1]->GetParent(), back->GetFrame());
    // Demands exact equality, so the floats have to pass through the file unrounded.
    EXPECT_EQ(back->Frames()[1]->GetMatrix(), clump->Frames()[1]->GetMatrix());
    EXPECT_EQ(back->Frames()[1]->extension, clump->Frames()[1]->extension);
    ASSERT_EQ(back->Atomics().size(), 2u);
    EXPECT_EQ(back->Atomics()[0]->frame, back->GetFrame());
    EXPECT_EQ(back->Atomics()[1]->frame, back->Frames()[1].get());
    for (int i = 0; i < 2; ++i) ExpectGeometryEqual(*clump->Atomics()[i]->geometry, *back->Atomics()[i]->geometry);
    // Skin.bmp is 8 pixels wide, so this shows that the image was loaded and not just its name
    // kept.
    EXPECT_EQ(back->Atomics()[0]->geometry->materials[1]->GetTexture()->GetRaster()->Width(), 8);

    // The stamps are 3.3.0.2 and the file starts with the clump chunk.
    std::ifstream file(path, std::ios::binary);
    // A chunk header is three 32-bit words: type, size and stamp.
    std::uint32_t header[3];
    file.read(reinterpret_cast<char*>(header), 12);
    EXPECT_EQ(header[0], 0x10u);
    EXPECT_EQ(header[2], kWriteStamp);
    EXPECT_EQ(VersionOfStamp(header[2]), 0x33002u);
}

TEST_F(StreamTest, ACopyOfAClumpWritesTheSameFileAndChangesApartFromIt) {
    // Compares clumps through their files: what the writer stores counts as equal or changed. The
    // file is read at once, before the next call replaces it.
    auto bytesOf = [this](const Clump& clump) {
        std::ifstream file(Write(clump), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::vector<std::unique_ptr<Clump>> originals;
    originals.push_back(MakeClump());
    // Adds what MakeClump lacks: a skin and named animations.
    originals.push_back(MakeSkinnedQuad(1.0f, {255, 0, 0, 255}, {{"walk", 1, 1.0f, {0, 2, 0}}, {"kick", 3, 0.5f, {1, 0, 0}}}));
    for (const auto& original : originals) {
        const std::string before = bytesOf(*original);
        auto copy = original->Clone();
        ASSERT_TRUE(copy);
        EXPECT_EQ(bytesOf(*copy), before);
        const Geometry& g = *copy->Atomics()[0]->geometry;
        // The copy has its own geometry and materials but shares the texture, so the first two may
        // be changed freely.
        EXPECT_NE(&g, original->Atomics()[0]->geometry.get());
        EXPECT_NE(g.materials[0].get(), original->Atomics()[0]->geometry->materials[0].get());
        EXPECT_EQ(g.materials[0]->GetTexture(), original->Atomics()[0]->geometry->materials[0]->GetTexture());
        // Changes one thing in each part that has to be separate: a frame, a vertex, a material, a
        // skin weight if there is a skin, and the animations. If any were shared, the original's
        // file would change as well.
        copy->Frames().back()->Translate({5, 0, 0}, Combine::Postcat);
        copy->Atomics()[0]->geometry->morphTargets[0].positions[0].x += 1.0f;
        copy->Atomics()[0]->geometry->materials[0]->colour = {1, 1, 1, 1};
        if (copy->Atomics()[0]->geometry->skin) copy->Atomics()[0]->geometry->skin->vertices[0].weights[0] = 0.5f;
        copy->Frames().back()->animations.clear();
        EXPECT_NE(bytesOf(*copy), before);
        EXPECT_EQ(bytesOf(*original), before);
    }
}

TEST_F(StreamTest, ADamagedClumpFileGivesNoClump) {
    const std::string path = Write(*MakeClump());
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = (dir / "cut.dff").string();
    // Starts with an empty file and cuts ever later. A step of 37 moves the cut by one byte within
    // a 32-bit word each time, so it falls inside fields as well as between them.
    for (std::size_t length = 0; length < whole.size(); length += 37) {
        std::ofstream(cut, std::ios::binary | std::ios::trunc).write(whole.data(), static_cast<std::streamsize>(length));
        EXPECT_FALSE(ReadClump(cut)) << "cut at " << length;
    }
    // A vertex count far beyond the data (the first geometry struct's third word).
    std::vector<char> bad = whole;
    std::size_t at = 0;
    // Searches for the header of the first geometry chunk: type 0x0F in the first four bytes, and
    // the stamp's upper two bytes at 10 and 11. Checking the stamp too keeps a stray 0x0F in the
    // data from matching.
    while (at + 12 < bad.size() && !(bad[at] == 0x0F && bad[at + 1] == 0 && bad[at + 2] == 0 && bad[at + 3] == 0 &&
                                     static_cast<unsigned char>(bad[at + 10]) == 0x02 && bad[at + 11] == 0x0C))
        ++at;
    ASSERT_LT(at + 12, bad.size());
    // Skips the geometry's header (12 bytes), its struct's header (12) and two words (8) to reach
    // the vertex count. The + 1 picks the count's second byte, and 0x7F there makes it at least
    // 0x7F00 = 32,512.
    bad[at + 12 + 12 + 8 + 1] = '\x7F';
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bad.data(), static_cast<std::streamsize>(bad.size()));
    EXPECT_FALSE(ReadClump(cut));
}

TEST_F(StreamTest, MorphTargetsWithoutTheirPositionsAreRefused) {
    // A vertex count of 65,536 and a hundred targets of 24 bytes each that carry no positions.
    EXPECT_FALSE(ReadClump(FixturePath("hostile/model/model-morph-targets-without-vertices.dff")));
}

namespace {

// A square in the plane at z, reaching half to each side and facing -Z. Its two triangles meet
// along the diagonal x = y and use materials 0 and 1. The box is computed last because it depends
// on the positions.
WorldSector Wall(float z, float half) {
    WorldSector s;
    s.positions = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    s.normals.assign(4, {0, 0, -1});
    s.texCoords.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    s.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}};
    s.ComputeBox();
    return s;
}

// The dividing value 10 lies between the walls at z = 5 and z = 15. The left node keeps its
// defaults and the right one names sector 1, the farther and larger wall.
std::unique_ptr<World> TwoWalls() {
    auto world = World::Create();
    world->origin = {1, 2, 3};
    for (RGBA c : {RGBA{255, 0, 0, 255}, RGBA{0, 255, 0, 255}}) {
        auto m = std::make_shared<Material>();
        m->colour = c;
        world->materials.push_back(m);
    }
    world->sectors.push_back(Wall(5, 1));
    world->sectors.push_back(Wall(15, 2));
    world->root = std::make_unique<WorldNode>();
    world->root->isSector = false;
    world->root->type = 8;
    world->root->value = 10;
    world->root->left = std::make_unique<WorldNode>();
    world->root->right = std::make_unique<WorldNode>();
    world->root->right->sector = 1;
    return world;
}

}  // namespace

TEST_F(StreamTest, AWorldWithPlaneSectorsIsReadBack) {
    auto world = TwoWalls();
    const std::string path = (dir / "stadium.bsp").string();
    {
        auto out = Stream::Open(path, Stream::Mode::Write);
        ASSERT_TRUE(out && world->StreamWrite(*out) && out->Close());
    }
    auto in = Stream::Open(path, Stream::Mode::Read);
    std::uint32_t size = 0, version = 0;
    ASSERT_TRUE(in && in->FindChunk(ChunkWorld, &size, &version));
    // Asking a world file for a clump must fail, and null is allowed for the results. A second
    // stream is used so that the first keeps its place at the world chunk.
    EXPECT_FALSE(Stream::Open(path, Stream::Mode::Read)->FindChunk(ChunkClump, nullptr, nullptr));
    auto back = World::StreamRead(*in, size, version);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetOrigin(), glm::vec3(1, 2, 3));
    ASSERT_EQ(back->materials.size(), 2u);
    EXPECT_EQ(back->materials[1]->colour, (RGBA{0, 255, 0, 255}));
    ASSERT_TRUE(back->root);
    EXPECT_EQ(back->root->type, 8);
    EXPECT_EQ(back->root->value, 10);
    ASSERT_EQ(back->sectors.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back->sectors[i].positions, world->sectors[i].positions);
        EXPECT_EQ(back->sectors[i].triangles, world->sectors[i].triangles);
        EXPECT_EQ(back->sectors[i].texCoords, world->sectors[i].texCoords);
        // The normal is allowed a small error, whereas the positions and texture coordinates must
        // match exactly.
        EXPECT_NEAR(back->sectors[i].normals[0].z, -1.0f, 1e-6f);
    }
}

TEST_F(StreamTest, TheLineMeetsTheWallsBetweenItsEnds) {
    auto world = TwoWalls();
    struct Case {
        Line line;
        bool stopAtFirst;
        std::vector<float> distances;
    };
    // Distances are fractions of the line: a wall at z = 5 is met at 5 / 10 = 0.5 on a line to z =
    // 10, and at 5 / 20 = 0.25 on one to z = 20. The world's origin does not shift the walls. The
    // lines stay off the diagonal x = y, where both triangles of a wall could report a hit.
    const std::vector<Case> cases = {
        {{{0.2f, 0.1f, 0}, {0.2f, 0.1f, 10}}, false, {0.5f}},
        {{{0.2f, 0.1f, 0}, {0.2f, 0.1f, 4}}, false, {}},
        {{{1.5f, 0, 0}, {1.5f, 0, 20}}, false, {0.75f}},  // beside the first wall
        {{{0.2f, 0.1f, 0}, {0.2f, 0.1f, 20}}, false, {0.25f, 0.75f}},
        {{{0.2f, 0.1f, 0}, {0.2f, 0.1f, 20}}, true, {0.25f}},
    };
    for (const Case& c : cases) {
        std::vector<float> found;
        // Returning false from the callback ends the search, which is why the last case finds just
        // the nearer wall.
        world->ForAllIntersections(c.line, [&](const Intersection& hit) {
            found.push_back(hit.distance);
            EXPECT_NE(hit.material, nullptr);
            return !c.stopAtFirst;
        });
        ASSERT_EQ(found.size(), c.distances.size());
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], c.distances[i], 1e-5f);
    }
}

TEST_F(StreamTest, AWorldRendersWithItsOwnLights) {
    auto world = TwoWalls();
    world->flags = GeoPositions | GeoNormals | GeoLight;
    auto ambient = Light::Create(Light::Type::Ambient);
    ambient->SetColour({0.5f, 0.5f, 0.5f});
    ambient->SetFlags(LightAtomics);
    world->AddLight(ambient.get());
    world->AddCamera(camera.get());
    // A light marked for atomics alone must leave the world's own sectors black. With LightWorld
    // added, the red wall gets 0.5 x 255, about 128.
    for (unsigned flags : {unsigned{LightAtomics}, unsigned{LightAtomics | LightWorld}}) {
        ambient->SetFlags(flags);
        BeginFrame();
        world->Render();
        EndFrame();
        const Image picture = Grab("world_" + std::to_string(flags));
        // Looks 20 pixels left of the centre, because the two triangles meet at the centre itself.
        // World +X is on the left, so the red triangle, where x > y, is the one seen.
        EXPECT_NEAR(PixelAt(picture, 380, 300).r, flags & LightWorld ? 128 : 0, 2);
    }
}

TEST_F(StreamTest, AWorldAlsoRendersTheClumpsAddedToIt) {
    auto world = World::Create();
    world->AddCamera(camera.get());
    auto clump = Clump::Create();
    auto box = MakeBox({1, 1, 1}, {0, 255, 0, 255});
    box->flags &= ~GeoLight;
    clump->AddAtomic(nullptr, box);
    clump->GetFrame()->Translate({0, 0, 6}, Combine::Replace);
    // The first pass draws the world without the clump and must stay black, so the green of the
    // second pass can come only from AddClump.
    for (bool added : {false, true}) {
        if (added) world->AddClump(clump.get());
        BeginFrame();
        world->Render();
        EndFrame();
        EXPECT_EQ(PixelAt(Grab("world_clump"), 400, 300).g, added ? 255 : 0);
    }
    // The world does not own the clump. The clump is declared later and so destroyed first, and it
    // has to be out of the world by then.
    world->RemoveClump(clump.get());
    EXPECT_TRUE(world->Clumps().empty());
}

namespace {

// Writes one chunk around whatever body writes. The position from begin goes back to end once the
// contents are there, so a nested call inside body is finished before its parent is closed.
void Chunk(ByteWriter& w, std::uint32_t type, const std::function<void()>& body) {
    const std::size_t at = w.begin(type);
    body();
    w.end(at);
}

}  // namespace

TEST_F(StreamTest, OlderStreamsWithGeometryInsideTheAtomicAndAnOldStampLoad) {
    ByteWriter w;
    // Set before the first chunk is begun, so the chunks that follow carry this stamp.
    w.stamp = 0x00000302;  // 3.0.2.0, in the old stamp style
    Chunk(w, ChunkClump, [&] {
        Chunk(w, ChunkStruct, [&] { w.s32(1); });
        Chunk(w, ChunkFrameList, [&] {
            Chunk(w, ChunkStruct, [&] {
                // One frame: the identity rotation in nine floats, a zero position in three, and
                // -1 for no parent.
                w.s32(1);
                for (float f : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f}) w.f32(f);
                w.s32(-1);
                w.u32(0);
            });
            Chunk(w, ChunkExtension, [] {});
        });
        Chunk(w, ChunkAtomic, [&] {
            Chunk(w, ChunkStruct, [&] {
                w.s32(0);  // frame; no geometry index before 3.4
                w.u32(5);
                w.u32(0);
            });
            Chunk(w, ChunkGeometry, [&] {
                Chunk(w, ChunkStruct, [&] {
                    w.u32(GeoPositions);
                    // One triangle, three vertices and one morph target.
                    w.s32(1);
                    w.s32(3);
                    w.s32(1);
                    for (float f : {1.f, 1.f, 1.f}) w.f32(f);
                    // The corners are not stored in order: 1, 0, 0, 2 must come back as corners 0,
                    // 1, 2 with material 0.
                    for (std::uint16_t d : {1, 0, 0, 2}) w.u16(d);  // the triangle (0, 1, 2)
                    for (float f : {0.f, 0.f, 0.f, 1.f}) w.f32(f);
                    // Positions follow but no normals, so the nine floats below complete the morph
                    // target.
                    w.u32(1);
                    w.u32(0);
                    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) w.f32(f);
                });
                Chunk(w, ChunkMaterialList, [&] {
                    Chunk(w, ChunkStruct, [&] {
                        w.s32(1);
                        w.s32(-1);
                    });
                    Chunk(w, ChunkMaterial, [&] {
                        Chunk(w, ChunkStruct, [&] {
                            w.u32(0);
                            // Stored with the low byte first, this is FF 00 00 FF, which reads as
                            // red, green, blue and alpha: opaque red.
                            w.u32(0xFF0000FF);
                            w.u32(1);
                            w.u32(0);
                        });
                        Chunk(w, ChunkExtension, [] {});
                    });
                });
                Chunk(w, ChunkExtension, [] {});
            });
            Chunk(w, ChunkExtension, [] {});
        });
        Chunk(w, ChunkExtension, [] {});
    });
    const std::string path = (dir / "old.dff").string();
    {
        auto out = Stream::Open(path, Stream::Mode::Write);
        ASSERT_TRUE(out && out->Write(w.data.data(), w.data.size()) && out->Close());
    }
    auto clump = ReadClump(path);
    ASSERT_TRUE(clump);
    ASSERT_EQ(clump->Atomics().size(), 1u);
    const Geometry& g = *clump->Atomics()[0]->geometry;
    EXPECT_EQ(g.triangles[0], (Triangle{{0, 1, 2}, 0}));
    EXPECT_EQ(g.morphTargets[0].positions[2], glm::vec3(0, 1, 0));
    EXPECT_EQ(g.materials[0]->colour, (RGBA{255, 0, 0, 255}));
    // The old style holds the version without its last byte: 0x302 moved up by eight bits is
    // 0x30200.
    EXPECT_EQ(VersionOfStamp(0x00000302), 0x30200u);
}
