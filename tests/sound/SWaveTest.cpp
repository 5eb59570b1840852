/*
 * Writes whole and damaged wave files to disk, opens them with SWave and checks the result, the
 * format, the data size and the sample bytes. A table drives most cases; separate tests cover a
 * data chunk cut short, copying straight from the file and a missing file. In the table Open
 * returns 1 just where sample bytes were read, but format fields can be filled in even when it
 * returns 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sound/SWave.h"
#include "support/TestPaths.h"
#include "tests/sound/WaveFiles.h"

namespace {

using namespace wavefiles;

const std::vector<std::int16_t> Samples = {1, -2, 3, -4, 5, -6, 7, -8};

// The samples as they lie in the file, two bytes each with the low byte first, cut to the length
// asked for. There are 16 bytes in all; a greater length would be filled up with zeros.
Bytes SampleBytes(std::size_t bytes) {
    Bytes out = Data(Samples).body;
    out.resize(bytes);
    return out;
}

struct WaveCase {
    const char* name;
    Bytes file;
    int opens;                  // Open with the samples
    std::uint32_t dataSize;     // as read, also when Open fails later
    // Compared after a failed Open as well: 0 wherever reading ended before a whole fmt chunk was
    // found.
    std::uint16_t channels;
    std::uint16_t extraSize;
};

std::vector<WaveCase> Cases() {
    const Chunk list{"LIST", Bytes(10, 'x'), {}};
    const Chunk odd{"junk", Bytes(5, 'y'), {}};
    Chunk bigData = Data(Samples);
    // Claims 1000000 bytes where 16 follow; the reader has to clip the size to what is there.
    bigData.declaredSize = 1000000;
    // Skipping a chunk this long leads past the end of the file, so the good fmt and data chunks
    // behind it are never reached.
    Chunk bigJunk{"junk", Bytes(4, 'z'), 0x7FFFFFF0u};
    Bytes shortFile = Riff({Fmt(2, 44100, 16)});
    // The RIFF header takes 12 bytes and the chunk header 8, so the cut falls right before the
    // first format field.
    shortFile.resize(20);
    return {
        // 16 bytes of "fmt ": the last field takes the next two bytes, "da" of "data".
        {"fmt of 16 bytes", Riff({Fmt(2, 44100, 16), Data(Samples)}), 1, 16, 2, 0x6164},
        {"fmt of 18 bytes", Riff({Fmt(1, 22050, 16, true), Data(Samples)}), 1, 16, 1, 0},
        {"chunks in any order", Riff({list, Data(Samples), odd, Fmt(2, 44100, 16, true)}), 1, 16, 2, 0},
        {"odd chunk padded", Riff({odd, Fmt(2, 44100, 16, true), odd, Data(Samples)}), 1, 16, 2, 0},
        {"RIFF size past the end", Riff({Fmt(2, 44100, 16, true), Data(Samples)}, "WAVE", 5000), 1, 16, 2, 0},
        {"data larger than the file", Riff({Fmt(2, 44100, 16, true), bigData}), 1, 16, 2, 0},
        {"empty data", Riff({Fmt(2, 44100, 16, true), Data({})}), 0, 0, 2, 0},
        {"no data chunk", Riff({Fmt(2, 44100, 16, true)}), 0, 0, 2, 0},
        {"no fmt chunk", Riff({Data(Samples)}), 0, 0, 0, 0},
        {"chunk size past the end", Riff({bigJunk, Fmt(2, 44100, 16, true), Data(Samples)}), 0, 0, 0, 0},
        {"not WAVE", Riff({Fmt(2, 44100, 16, true), Data(Samples)}, "AVI "), 0, 0, 0, 0},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0, 0, 0, 0},
        {"cut inside fmt", shortFile, 0, 0, 0, 0},
        {"six bytes", Bytes{'R', 'I', 'F', 'F', 0, 0}, 0, 0, 0, 0},
        {"empty file", Bytes{}, 0, 0, 0, 0},
    };
}

TEST(SWave, ReadsFormatAndSamplesOrRefusesDamagedFiles) {
    auto dir = ScratchDir("swave-cases");
    for (const WaveCase& c : Cases()) {
        auto path = dir / "case.wav";
        Write(path, c.file);
        SWave wave;
        EXPECT_EQ(wave.Open(path.string(), 1), c.opens) << c.name;
        EXPECT_EQ(wave.GetDataSize(), c.dataSize) << c.name;
        EXPECT_EQ(wave.GetFormat().channels, c.channels) << c.name;
        EXPECT_EQ(wave.GetFormat().extraSize, c.extraSize) << c.name;
        if (c.opens) {
            ASSERT_NE(wave.GetData(), nullptr) << c.name;
            EXPECT_EQ(std::memcmp(wave.GetData(), SampleBytes(c.dataSize).data(), c.dataSize), 0) << c.name;
        } else {
            EXPECT_EQ(wave.GetData(), nullptr) << c.name;
        }
    }
}

TEST(SWave, ClipsDataToTheFile) {
    auto path = ScratchDir("swave-clip") / "clip.wav";
    Bytes file = Riff({Fmt(2, 44100, 16, true), Data(Samples)});
    // The 16 sample bytes end the file, so 11 are left. The odd size is kept and not rounded down
    // to whole samples.
    file.resize(file.size() - 5);
    Write(path, file);
    SWave wave(path.string(), 1);
    EXPECT_EQ(wave.GetDataSize(), 11u);
    ASSERT_NE(wave.GetData(), nullptr);
    EXPECT_EQ(std::memcmp(wave.GetData(), SampleBytes(11).data(), 11), 0);
}

TEST(SWave, CopiesFromTheFileWhenSamplesAreNotInMemory) {
    auto dir = ScratchDir("swave-copy");
    Write(dir / "Sounds" / "Kick.WAV", Riff({Fmt(2, 44100, 16, true), Data(Samples)}));
    SWave wave;
    // Backslashes and letter case as the system writes them.
    ASSERT_EQ(wave.Open((dir / "sounds").string() + "\\kick.wav", 0), 1);
    EXPECT_EQ(wave.GetData(), nullptr);
    EXPECT_EQ(wave.GetFormat().samplesPerSec, 44100u);
    std::uint8_t out[16] = {};
    EXPECT_EQ(wave.CopyData(out, 10), 10u);
    EXPECT_EQ(std::memcmp(out, SampleBytes(10).data(), 10), 0);
    // A copy is all or nothing: 17 bytes are more than the 16 in the chunk, so the result is 0 and
    // not a shorter piece.
    EXPECT_EQ(wave.CopyData(out, 17), 0u);
    EXPECT_EQ(wave.CopyData(nullptr, 4), 0u);

    ASSERT_EQ(wave.LoadData(), 0) << "the file is closed after Open";
    std::filesystem::remove(dir / "Sounds" / "Kick.WAV");
    // The same copy worked above; without samples in memory it needs the file on disk at the time
    // of the call.
    EXPECT_EQ(wave.CopyData(out, 10), 0u);
}

TEST(SWave, MissingFileLeavesAnEmptyWave) {
    SWave wave((ScratchDir("swave-missing") / "none.wav").string(), 1);
    EXPECT_EQ(wave.GetDataSize(), 0u);
    EXPECT_EQ(wave.GetData(), nullptr);
    std::uint8_t out[4];
    EXPECT_EQ(wave.CopyData(out, 0), 0u);
}

}  // namespace
