#include <gtest/gtest.h>

#include <fstream>

#include "platform/Archive.h"
#include "support/TestPaths.h"

using platform::Archive;
using platform::ArchiveEndOfFile;

namespace {

std::vector<std::uint8_t> Stored(const std::string& s) {
    auto ar = Archive::ToMemory("x");
    ar->WriteString(s);
    return ar->Bytes();
}

}  // namespace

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
    auto in = Archive::FromMemory({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0}, "x");
    EXPECT_EQ(in->ReadString(), "hi");
}

TEST(Archive, StringLongerThanDataThrowsWithoutAllocating) {
    auto in = Archive::FromMemory({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, "x");
    EXPECT_THROW(in->ReadString(), ArchiveEndOfFile);
}

TEST(Archive, TypedReadsAreLittleEndianAndThrowAtEnd) {
    auto in = Archive::FromMemory({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x01}, "x");
    EXPECT_EQ(in->ReadUInt16(), 0x1234);
    EXPECT_EQ(in->ReadInt32(), 0x12345678);
    EXPECT_EQ(in->ReadFloat(), 1.0f);
    EXPECT_THROW(in->ReadUInt16(), ArchiveEndOfFile);
}

TEST(Archive, BlockReadReturnsShortCount) {
    auto in = Archive::FromMemory({1, 2, 3}, "x");
    std::uint8_t buf[8] = {};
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
    auto in = Archive::Open((dir / "match.rcg").string(), Archive::Mode::Load);  // other letter case
    ASSERT_TRUE(in);
    EXPECT_EQ(in->GetFileName(), "Match.RCG");
    char header[64];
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
