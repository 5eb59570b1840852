#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineTestKit.h"
#include "engine/stream/Stream.h"
#include "engine/scene/World.h"
#include "platform/Profile.h"
#include "support/TestPaths.h"

// A scratch folder with its own settings folder and a world file of one wall in front of
// the view camera's start, its material textured "crowd1" from stadium/.
class GraphicsTest : public testing::Test {
protected:
    void SetUp() override {
        dir = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        // Each test keeps its own settings folder: tests run side by side.
        if (const char* former = std::getenv("TAVRINOX_CONFIG_DIR")) formerConfig = former;
        setenv("TAVRINOX_CONFIG_DIR", (dir / "config").c_str(), 1);
        worldFile = (dir / "stadium.bsp").string();
        std::filesystem::create_directories(dir / "stadium");
        WriteBmp((dir / "stadium" / "crowd1.bmp").string(), 4, 4, {250, 0, 0, 255}, {250, 0, 0, 255});
        WriteBmp((dir / "stadium" / "crowd2.bmp").string(), 4, 4, {0, 0, 250, 255}, {0, 0, 250, 255});
    }
    void TearDown() override {
        if (formerConfig.empty())
            unsetenv("TAVRINOX_CONFIG_DIR");
        else
            setenv("TAVRINOX_CONFIG_DIR", formerConfig.c_str(), 1);
    }

    void WriteWorld() {
        using namespace engine;
        auto world = World::Create();
        world->flags = GeoPositions | GeoTextured;
        auto m = std::make_shared<Material>();
        m->SetTexture(Texture::Create("crowd1", nullptr).get());
        world->materials.push_back(m);
        WorldSector s;
        s.positions = {{-50, -50, 20}, {50, -50, 20}, {50, 50, 20}, {-50, 50, 20}};
        s.texCoords.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        s.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
        world->sectors.push_back(std::move(s));
        auto out = Stream::Open(worldFile, Stream::Mode::Write);
        ASSERT_TRUE(out && world->StreamWrite(*out) && out->Close());
    }

    static void Store(const char* key, int value) {
        platform::WritePrivateProfileString("Settings", key, std::to_string(value), "Tavrinox.ini");
    }
    // The world and a stored device and mode: Open starts without a message.
    void PrepareOpen() {
        WriteWorld();
        Store("VideoDevice", 0);
        Store("VideoMode", 0);
    }

    std::filesystem::path dir;
    std::string worldFile;
    std::string formerConfig;
};
