/*
 * Exercises platform::Archive by storing or preparing bytes and reading them back through typed
 * reads, block reads, views and skips. The tests use two backings, memory and real files in a
 * scratch folder, and hold both to the same results. Typed reads and strings throw
 * ArchiveEndOfFile when data runs out, while block reads report a short count. The last tests
 * cover opening: which paths are refused, and the words that explain why.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Archive.h"
#include "support/TestPaths.h"

using platform::Archive;
using platform::ArchiveEndOfFile;

namespace {

// Stores s through a memory archive and returns the raw bytes, so that a test can look at the
// length prefix as well as read the string back.
std::vector<std::uint8_t> Stored(const std::string& s) {
    auto ar = Archive::ToMemory("x");
    ar->WriteString(s);
    return ar->Bytes();
}

}  // namespace

// Each length sits at an edge of the prefix format. Up to 254 takes one byte; from 255 a 0xFF is
// followed by a little-endian 16-bit length. 0xFFFE must already move to the 32-bit form: as a
// 16-bit length it would be stored as FF FE FF, which is the mark of a wide string.
TEST(Archive, StringEncodingByLength) {
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'a');
        const auto bytes = Stored(text);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;
        auto in = Archive::FromMemory(bytes, "x");
        EXPECT_EQ(in->ReadString(), text) << c.length;
        EXPECT_EQ(in->Remaining(), 0u);
    }
}

TEST(Archive, WideStringIsNarrowed) {
    // FF FE FF marks a wide string, 02 counts characters rather than bytes, and each character
    // takes two bytes, low byte first.
    auto in = Archive::FromMemory({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0}, "x");
    EXPECT_EQ(in->ReadString(), "hi");
}

TEST(Archive, StringLongerThanDataThrowsWithoutAllocating) {
    // The prefix announces 0x7FFFFFFF characters but a single byte follows. The length has to be
    // checked against what remains before a buffer of that size is made.
    auto in = Archive::FromMemory({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, "x");
    EXPECT_THROW(in->ReadString(), ArchiveEndOfFile);
}

TEST(Archive, TypedReadsAreLittleEndianAndThrowAtEnd) {
    // The bytes split into 34 12, then 78 56 34 12, then 00 00 80 3F, which is 0x3F800000 or 1.0f.
    // One byte is left over, too few for the final 16-bit read.
    auto in = Archive::FromMemory({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x01}, "x");
    EXPECT_EQ(in->ReadUInt16(), 0x1234);
    EXPECT_EQ(in->ReadInt32(), 0x12345678);
    EXPECT_EQ(in->ReadFloat(), 1.0f);
    EXPECT_THROW(in->ReadUInt16(), ArchiveEndOfFile);
}

TEST(Archive, BlockReadReturnsShortCount) {
    auto in = Archive::FromMemory({1, 2, 3}, "x");
    std::uint8_t buf[8] = {};
    // A block read past the end is no error: it hands over the 3 bytes there are, and the next
    // call returns 0.
    EXPECT_EQ(in->Read(buf, sizeof buf), 3u);
    EXPECT_EQ(in->Read(buf, sizeof buf), 0u);
}

TEST(Archive, FileRoundTripHeaderAndName) {
    const auto dir = ScratchDir("archive");
    const std::string path = (dir / "Match.RCG").string();
    {
        auto out = Archive::Open(path, Archive::Mode::Store);
        ASSERT_TRUE(out);
        out->Write("ULG", 3);
        out->WriteUInt8(3);
        out->WriteString("HELIOS");
        out->WriteDouble(2.5);
        ASSERT_TRUE(out->Flush());
    }
    // The block above has ended, so the storing archive is gone before the file is opened again.
    auto in = Archive::Open((dir / "match.rcg").string(), Archive::Mode::Load);  // other letter case
    ASSERT_TRUE(in);
    // The name comes from the folder entry as stored, not from the spelling that was asked for.
    EXPECT_EQ(in->GetFileName(), "Match.RCG");
    char header[64];
    // 3 bytes of mark, 1 for the number, 1 + 6 for the string and 8 for the double make 19. The
    // array starts uninitialised, so the zero at index 20 below must have been written by
    // ReadHeader.
    EXPECT_EQ(in->ReadHeader(header, sizeof header), 19u);
    EXPECT_EQ(std::string(header, 3), "ULG");
    EXPECT_EQ(header[20], 0);  // bytes beyond the file count as 0
    char ulg[3];
    ASSERT_EQ(in->Read(ulg, 3), 3u);  // reading starts again at the first byte
    EXPECT_EQ(in->ReadUInt8(), 3);
    EXPECT_EQ(in->ReadString(), "HELIOS");
    EXPECT_EQ(in->ReadDouble(), 2.5);
    EXPECT_EQ(in->Remaining(), 0u);
    EXPECT_FALSE(Archive::Open((dir / "missing.rcg").string(), Archive::Mode::Load));
}

TEST(Archive, EmptyMemoryArchiveReadsNothing) {
    auto in = Archive::FromMemory({}, "x");
    std::uint8_t buf[4] = {};
    EXPECT_EQ(in->Read(buf, sizeof buf), 0u);
    EXPECT_THROW(in->ReadUInt16(), ArchiveEndOfFile);
}

// A loaded file is read through a window: every read across the window's end, beside it and
// past the file's end gives what the same bytes in memory give.
TEST(Archive, FileReadsThroughItsWindowLikeMemory) {
    constexpr std::size_t kWindow = Archive::kWindowSize;
    // Two and a half windows plus 3 bytes, so that the end of the file falls inside a window and
    // on no round offset.
    std::vector<std::uint8_t> bytes(kWindow * 5 / 2 + 3);
    // Without the i / 7 term the pattern would repeat every 256 bytes, and a read from a wrong
    // offset could still match.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 7);
    const auto dir = ScratchDir("archive-window");
    const std::string path = (dir / "window.bin").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the archive opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    enum Kind { kRead, kView, kSkip, kWord };
    struct Step {
        Kind kind;
        std::size_t size;
    };
    // The first three steps end at kWindow - 943, so the second view of 2052 bytes runs to kWindow
    // + 1109 and straddles the border. Sizes are given relative to kWindow to keep such crossings
    // if the constant changes.
    const Step steps[] = {
        {kRead, 5},
        {kView, 2052},
        {kSkip, kWindow - 3000},
        {kView, 2052},  // across the first window's end
        {kWord, 4},
        {kRead, kWindow + 17},  // a block larger than the window
        {kSkip, 100},
        {kRead, kWindow - 50},
        {kView, 4},
        {kRead, 3 * kWindow},  // short: the file ends
        {kView, 10},
        {kSkip, 5},
    };
    auto file = Archive::Open(path, Archive::Mode::Load);
    ASSERT_TRUE(file);
    auto memory = Archive::FromMemory(bytes, "window.bin");
    for (Archive* ar : {file.get(), memory.get()}) {
        ar->ReadView(16);
        ar->SeekToBegin();  // back to the first byte, which the window still holds
    }
    std::size_t offset = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        std::vector<std::uint8_t> got[2];
        Archive* archives[2] = {file.get(), memory.get()};
        for (int a = 0; a < 2; ++a) {
            Archive& ar = *archives[a];
            switch (s.kind) {
            case kRead:
                got[a].resize(s.size);
                // Shrinks the buffer to the count really read, so that a short read shows up as a
                // smaller size.
                got[a].resize(ar.Read(got[a].data(), s.size));
                break;
            case kView: {
                const auto view = ar.ReadView(s.size);
                got[a].assign(view.begin(), view.end());
                break;
            }
            case kSkip:
                got[a].resize(ar.Skip(s.size));
                // Skip yields no bytes, only a count. The source bytes are filled in so that the
                // shared comparison below works; for this step it therefore tests the count alone.
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), got[a].size(), got[a].begin());
                break;
            case kWord: {
                const std::uint32_t v = ar.ReadUInt32();
                got[a].assign(reinterpret_cast<const std::uint8_t*>(&v), reinterpret_cast<const std::uint8_t*>(&v) + 4);
                break;
            }
            }
        }
        // Near the end a step gets only what is left, and 0 once offset has reached the size.
        const std::size_t expected = std::min(s.size, bytes.size() - offset);
        // This has to stop the test on a mismatch, because the comparison after it relies on the
        // size to stay inside bytes.
        ASSERT_EQ(got[0].size(), expected) << "step " << i;
        EXPECT_TRUE(std::equal(got[0].begin(), got[0].end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset))) << "step " << i;
        EXPECT_EQ(got[0], got[1]) << "step " << i;
        offset += expected;
        EXPECT_EQ(file->Remaining(), bytes.size() - offset) << "step " << i;
        EXPECT_EQ(memory->Remaining(), bytes.size() - offset) << "step " << i;
    }
    EXPECT_THROW(file->ReadUInt16(), ArchiveEndOfFile);
    file->SeekToBegin();
    // The top byte is 3 * 131 = 393, cut to 137. Shifted by 24 as an int it would overflow, hence
    // the cast; the whole word is 0x89068300.
    EXPECT_EQ(file->ReadUInt32(), bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    EXPECT_EQ(file->Remaining(), bytes.size() - 4);
}

// Only a regular file is opened to load; anything else is refused at once with why, in words
// that follow the file's name. A pipe nobody writes would block the open, a device would
// stream for ever.
TEST(Archive, OnlyARegularFileOpensToLoad) {
    const std::filesystem::path dir = ScratchDir("open-to-load");
    const std::string file = (dir / "log.rcg").string();
    std::ofstream(file, std::ios::binary) << "ULG";
    const std::string pipe = (dir / "pipe.rcg").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // An empty whyNot means that the file must open. A path that goes through a regular file fails
    // differently in the system than a missing name, yet both must read "cannot be found".
    const struct {
        std::string path, whyNot;
    } cases[] = {
        {file, ""},
        {(dir / "LOG.RCG").string(), ""},  // matched without regard to case
        {dir.string(), "is a folder"},
        {(dir / "gone.rcg").string(), "cannot be found"},
        {file + "/inside", "cannot be found"},
        {pipe, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
    };
    for (const auto& c : cases) {
        std::string whyNot;
        const auto ar = Archive::OpenToLoad(c.path, whyNot);
        EXPECT_EQ(ar != nullptr, c.whyNot.empty()) << c.path;
        EXPECT_EQ(whyNot, c.whyNot) << c.path;
        // Open gives no reason, but must accept and refuse the same paths as OpenToLoad.
        EXPECT_EQ(Archive::Open(c.path, Archive::Mode::Load) != nullptr, c.whyNot.empty()) << c.path;
    }
    // These errors are hard to provoke on a real file, so the wording is checked straight from the
    // errno value.
    EXPECT_EQ(Archive::WhyNotOpened(EACCES), "cannot be read: permission denied");
    EXPECT_EQ(Archive::WhyNotOpened(EIO), "cannot be read: input/output error");
}

// A file its user may not read. The tests may run as root, who reads every file: the check
// then runs in a child that has become an ordinary user.
TEST(Archive, AFileThatMayNotBeReadSaysSo) {
    const std::filesystem::path dir = ScratchDir("unreadable");
    // The folder is opened to everyone so that the refusal comes from the file's own mode and not
    // from the folder.
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    const std::string file = (dir / "secret.rcg").string();
    std::ofstream(file, std::ios::binary) << "ULG";
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // The group is changed before the user, since a process that has given up root may no longer
    // change its group. Exit code 2 means the switch failed, 1 a wrong answer and 0 success.
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) std::_Exit(2);
            std::string whyNot;
            const bool refused = !Archive::OpenToLoad(file, whyNot);
            std::_Exit(refused && whyNot == "cannot be read: permission denied" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
