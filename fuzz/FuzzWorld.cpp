// A world file as the graphics frame reads it: lines are cast through it the way the lens
// flare looks for the sun, and it is written back and read again.
#include "engine/stream/Stream.h"
#include "fuzz/FuzzTarget.h"
#include "render3d/EngineUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchDir() + "/world.bsp";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    std::unique_ptr<engine::World> world = LoadWorld(path.c_str());
    if (!world) return 0;
    // Through the middle of each sector's box, and from its lowest corner to its highest.
    for (const engine::WorldSector& sector : world->sectors) {
        const glm::vec3 centre = (sector.box.inf + sector.box.sup) * 0.5f;
        for (const engine::Line& line : {engine::Line{centre - glm::vec3(0, 0, 1000), centre + glm::vec3(0, 0, 1000)},
                                         engine::Line{sector.box.inf, sector.box.sup}}) {
            int hits = 0;
            world->ForAllIntersections(line, [&hits](const engine::Intersection& hit) {
                fuzz::Expect(hit.material != nullptr, "every triangle hit to have its material");
                return ++hits < 64;
            });
        }
    }
    const std::string written = fuzz::ScratchDir() + "/written.bsp";
    auto out = engine::Stream::Open(written, engine::Stream::Mode::Write);
    if (out && world->StreamWrite(*out) && out->Close())
        fuzz::Expect(LoadWorld(written.c_str()) != nullptr, "a written world to read back");
    return 0;
}
