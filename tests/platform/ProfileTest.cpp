/*
 * Checks the reading and writing of ini files by section and key. Reads are tested against one
 * file of awkward values, writes by comparing the whole file byte for byte, so that a change to
 * any other line shows. The last test works through environment variables, which decide the folder
 * for a bare file name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Profile.h"
#include "support/TestPaths.h"

namespace {

// Reads in binary so that \r\n line ends reach the comparison unchanged. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The default is -1 throughout, which tells "use the default" apart from 0, the result for a value
// without leading digits.
TEST(Profile, IntegerRules) {
    const auto dir = ScratchDir("profile-int");
    const std::string file = (dir / "t.ini").string();
    std::ofstream(file) << "; comment\n[Other]\nA=7\n[settings]\n A = 12abc \nB=-3\nC=x1\nD=\n"
                           "Q=\"3\"\nS= '4' \nU=\"5\nM=\"6'\nE2=\"\"\n";
    struct Case {
        const char* section;
        const char* key;
        int expected;
    } cases[] = {
        {"Settings", "A", 12},   // section and key ignore case, leading digits count
        {"SETTINGS", "b", -3},
        {"Settings", "C", 0},    // no digits
        {"Settings", "D", -1},   // an empty value gives the default
        {"Settings", "Q", 3},    // one pair of quotes is stripped
        {"Settings", "S", 4},
        {"Settings", "U", 0},    // an unmatched quote stays, so no digits
        {"Settings", "M", 0},
        {"Settings", "E2", -1},  // nothing left inside the quotes
        {"Settings", "E", -1},   // missing key
        {"Missing", "A", -1},    // missing section
        {"Other", "A", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::GetPrivateProfileInt(c.section, c.key, -1, file), c.expected) << c.section << "/" << c.key;
    }
    EXPECT_EQ(platform::GetPrivateProfileInt("Settings", "A", -1, (dir / "none.ini").string()), -1);
    EXPECT_EQ(platform::GetPrivateProfileString("Settings", "Q", "-", file), "3");
    // Unlike the integer read, the string read takes an empty value as it is: D gives "" and not
    // the default "-".
    EXPECT_EQ(platform::GetPrivateProfileString("Settings", "D", "-", file), "");
}

TEST(Profile, WriteKeepsEverythingElse) {
    const auto dir = ScratchDir("profile-write");
    const auto file = dir / "t.ini";
    const std::string original = "; keep me\r\n[Other]\r\nX=1\r\n\r\n[Settings]\r\nVideoDevice=0\r\nVideoMode=5\r\n\r\n[Tail]\r\nY=2\r\n";
    std::ofstream(file, std::ios::binary) << original;

    ASSERT_TRUE(platform::WritePrivateProfileString("Settings", "VideoMode", "3", file.string()));
    std::string expected = original;
    // 11 is the length of "VideoMode=5"; the line end after it stays.
    expected.replace(expected.find("VideoMode=5"), 11, "VideoMode=3");
    EXPECT_EQ(ReadAll(file), expected);

    ASSERT_TRUE(platform::WritePrivateProfileString("Settings", "Extra", "9", file.string()));
    // 13 is the same line plus its \r\n. A new key goes right after the last key of its section,
    // before the blank line, and takes over the file's \r\n ends.
    expected.insert(expected.find("VideoMode=3\r\n") + 13, "Extra=9\r\n");
    EXPECT_EQ(ReadAll(file), expected);
}

TEST(Profile, WriteCreatesFileAndSectionInSharedFolder) {
    const auto dir = ScratchDir("profile-create");
    // The cfg folder does not exist yet, so the first write has to create folder, file and
    // section.
    setenv("TAVRINOX_CONFIG_DIR", (dir / "cfg").c_str(), 1);
    ASSERT_TRUE(platform::WritePrivateProfileString("Settings", "VideoDevice", "3", "Tavrinox.ini"));
    ASSERT_TRUE(platform::WritePrivateProfileString("Settings", "VideoMode", "1", "Tavrinox.ini"));
    ASSERT_TRUE(platform::WritePrivateProfileString("Settings", "VideoDevice", "4", "Tavrinox.ini"));
    // The third write replaced VideoDevice where it stood, so the order of keys is unchanged.
    EXPECT_EQ(ReadAll(dir / "cfg" / "Tavrinox.ini"), "[Settings]\nVideoDevice=4\nVideoMode=1\n");
    EXPECT_EQ(platform::ProfilePath("Tavrinox.ini"), (dir / "cfg" / "Tavrinox.ini").string());
    // Each variable is removed before the next is tried, which walks down the fallbacks: the
    // program's own folder, then XDG_CONFIG_HOME, then .config under HOME.
    unsetenv("TAVRINOX_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(platform::ProfilePath("Tavrinox.ini"), "/xdg/Tavrinox.ini");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/u", 1);
    EXPECT_EQ(platform::ProfilePath("Tavrinox.ini"), "/u/.config/Tavrinox.ini");
}
