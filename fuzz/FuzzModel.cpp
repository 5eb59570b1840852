// A model file as the models read it: its clump is measured, written back and read again,
// then bound to the animation player, which starts each animation and plays it past its end
// with the skin following.
#include <algorithm>

#include "engine/stream/Stream.h"
#include "fuzz/FuzzTarget.h"
#include "render3d/CRwAnimObject.h"
#include "render3d/EngineUtility.h"

namespace {

constexpr int kPlayed = 4;  // animations started, from the first

void Measure(engine::Clump& clump) {
    for (const auto& atomic : clump.Atomics()) {
        atomic->interpolator.position = 0.5f;
        engine::BBox box = engine::BBox::Empty();
        AtomicGetBoundingBox(atomic.get(), &box);
    }
}

void WrittenReadsBack(const engine::Clump& clump) {
    const std::string path = fuzz::ScratchDir() + "/written.dff";
    auto out = engine::Stream::Open(path, engine::Stream::Mode::Write);
    if (!out || !clump.StreamWrite(*out) || !out->Close()) return;
    fuzz::Expect(LoadClump(path.c_str()) != nullptr, "a written clump to read back");
}

void Play(engine::Clump& clump) {
    CRwAnimObject player(&clump);
    for (int i = 0; i < std::min(player.GetCount(), kPlayed); ++i) {
        player.StartSequence(i);
        player.AddTime(0.25f);
        player.AddTime(20.0f);
    }
    player.StopSequence(0);
    player.AddTime(0.5f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        fuzz::QuietMessageBoxes();
        return fuzz::ScratchDir() + "/model.dff";
    }();
    if (!fuzz::WriteFile(path, data, size)) return 0;
    std::unique_ptr<engine::Clump> clump = LoadClump(path.c_str());
    if (!clump) return 0;
    Measure(*clump);
    WrittenReadsBack(*clump);
    Play(*clump);
    return 0;
}
