// A sound file as the sound buffers read it: whole into memory, and again straight from the
// file into a buffer.
#include <algorithm>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "sound/SWave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchDir() + "/sound.wav";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    for (int loadSamples : {1, 0}) {
        SWave wave;
        if (!wave.Open(path, loadSamples)) continue;
        fuzz::Expect(wave.GetDataSize() <= size, "samples no larger than the file");
        std::vector<std::uint8_t> samples(wave.GetDataSize());
        if (!samples.empty()) wave.CopyData(samples.data(), wave.GetDataSize());
    }
    return 0;
}
