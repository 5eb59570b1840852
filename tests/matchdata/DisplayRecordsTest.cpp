/*
 * Checks the in-place byte order converters, the record copies and the fixed-width team name
 * field. The converter test fills a record with a byte pattern, converts it and compares it byte
 * by byte with a list of (offset, width) fields, so a missed field shows as well as one swapped by
 * mistake. The other tests use chosen values for sign, padding and name length.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "matchdata/DisplayRecords.h"
#include "matchdata/TLogPlayerV2.h"

namespace {

// Byte i gets i * 7 + 1 modulo 256, that is 1, 8, 15 and so on. The values repeat only after 256
// bytes, so the bytes within one field differ and a swap is visible.
template <typename T>
T Patterned() {
    T r;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&r);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return r;
}

template <typename T>
std::uint8_t ByteAt(const T& r, std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(&r)[offset];
}

// Each (offset, width) pair must come out byte-reversed; every other byte must stay.
template <typename T, typename Convert>
void ExpectSwapsExactly(Convert convert, const std::vector<std::pair<std::size_t, std::size_t>>& fields) {
    const T before = Patterned<T>();
    T after = before;
    convert(after);
    // Marks the bytes that belong to a listed field. Those left over, padding included, must come
    // through unchanged.
    std::vector<bool> covered(sizeof(T), false);
    for (const auto& [offset, width] : fields) {
        for (std::size_t i = 0; i < width; ++i) {
            // With offset 4 and width 4, byte 4 must come from byte 7 and byte 5 from byte 6. This
            // holds on a little-endian host, where network order is the reverse.
            EXPECT_EQ(ByteAt(after, offset + i), ByteAt(before, offset + width - 1 - i)) << "offset " << offset + i;
            covered[offset + i] = true;
        }
    }
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        if (!covered[i]) {
            EXPECT_EQ(ByteAt(after, i), ByteAt(before, i)) << "untouched offset " << i;
        }
    }
    // A byte swap is its own inverse, so a second pass must bring the pattern back.
    convert(after);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof(T)), 0) << "converting twice restores";
}

// Lists adjacent fields of one width: Fields(4, 7, 4) gives the offsets 4, 8 and so on up to 28.
std::vector<std::pair<std::size_t, std::size_t>> Fields(std::size_t offset, std::size_t count, std::size_t width) {
    std::vector<std::pair<std::size_t, std::size_t>> fields;
    for (std::size_t i = 0; i < count; ++i) fields.emplace_back(offset + i * width, width);
    return fields;
}

std::vector<std::pair<std::size_t, std::size_t>> Join(std::initializer_list<std::vector<std::pair<std::size_t, std::size_t>>> parts) {
    std::vector<std::pair<std::size_t, std::size_t>> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(DisplayRecords, ConvertersSwapExactlyTheirFields) {
    // The runs cover bytes 0 to 33 and 36 to 63, so bytes 34 and 35 must stay as they are.
    ExpectSwapsExactly<PlayerInfo2>(&TLogPlayerV2::NtohPlayer,
                                    Join({Fields(0, 2, 2), Fields(4, 7, 4), Fields(32, 1, 2), Fields(36, 3, 4), Fields(48, 8, 2)}));
    ExpectSwapsExactly<BallInfo2>(&TLogPlayerV2::NtohBall, Fields(0, 4, 4));
    ExpectSwapsExactly<PlayerTypeRecord>(&TLogPlayerV2::NtohPlayerType, Join({Fields(0, 1, 2), Fields(4, 11, 4)}));
    ExpectSwapsExactly<ServerParamRecord>(&TLogPlayerV2::NtohServerParams,
                                          Join({Fields(0, 21, 4), Fields(84, 1, 2), Fields(88, 33, 4), Fields(220, 1, 2), Fields(224, 2, 4),
                                                Fields(232, 25, 2), Fields(284, 11, 4), Fields(328, 4, 2)}));
    ExpectSwapsExactly<PlayerParamRecord>(&TLogPlayerV2::NtohPlayerParams, Join({Fields(0, 3, 2), Fields(8, 16, 4)}));
}

TEST(DisplayRecords, NegativeValuesKeepTheirSign) {
    PlayerInfo2 p{};
    p.mode = 0;
    p.x = static_cast<std::int32_t>(0x0000FFFF);  // -65536 read big-endian: ff ff 00 00
    // In memory these bytes are ff ff c0 00, which read big-endian give 0xFFFFC000, or -16384.
    p.bodyAngle = static_cast<std::int32_t>(0x00C0FFFF);
    TLogPlayerV2::NtohPlayer(p);
    EXPECT_EQ(p.x, -65536);
    EXPECT_EQ(p.bodyAngle, -16384);
    EXPECT_EQ(p.mode, 0);
}

TEST(DisplayRecords, CopiesLeaveThePadAndTheUnconvertedTail) {
    const PlayerInfo2 from = Patterned<PlayerInfo2>();
    PlayerInfo2 to{};
    TLogPlayerV2::CopyPlayer(to, from);
    EXPECT_EQ(to.pad, 0);
    // Filling in the pad by hand lets the memcmp over the whole record prove that all the other
    // bytes were copied.
    to.pad = from.pad;
    EXPECT_EQ(std::memcmp(&to, &from, sizeof(to)), 0);

    const PlayerTypeRecord type = Patterned<PlayerTypeRecord>();
    PlayerTypeRecord copy{};
    TLogPlayerV2::CopyPlayerType(copy, type);
    EXPECT_EQ(copy.id, type.id);
    EXPECT_EQ(std::memcmp(copy.values, type.values, sizeof(copy.values)), 0);
    EXPECT_EQ(copy.unconverted[0], 0);
}

TEST(DisplayRecords, TeamNameFieldNeverReadsBeyondSixteenBytes) {
    struct {
        ShowTeam team;
        char after[8];
    } block;
    // Non-zero surroundings make a read past the name return extra letters instead of stopping at
    // a chance zero.
    std::memset(&block, 'X', sizeof(block));
    // Sixteen letters leave no room for a terminating zero, so only the field's width can end the
    // name.
    std::memcpy(block.team.name, "ABCDEFGHIJKLMNOP", 16);
    EXPECT_EQ(TeamNameOf(block.team), "ABCDEFGHIJKLMNOP");
    std::memcpy(block.team.name, "HELIOS\0junk", 11);
    EXPECT_EQ(TeamNameOf(block.team), "HELIOS");

    SetTeamNameField(block.team, "A much longer team name");
    EXPECT_EQ(TeamNameOf(block.team), "A much longer te");
    EXPECT_EQ(block.after[0], 'X');
    // The former name filled all 16 bytes, so a short one must clear the field to its end.
    SetTeamNameField(block.team, "ab");
    EXPECT_EQ(block.team.name[2], '\0');
    EXPECT_EQ(block.team.name[15], '\0');
}
