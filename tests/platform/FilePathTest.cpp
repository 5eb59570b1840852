/*
 * Builds one real file in a scratch folder and asks for it through paths with backslashes and
 * wrong letter case, expecting the spelling on disk back; a second test takes the last component
 * off a path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/FilePath.h"
#include "support/TestPaths.h"

TEST(FilePath, BackslashesAndLetterCase) {
    const auto dir = ScratchDir("paths");
    std::filesystem::create_directories(dir / "Sounds" / "Match");
    std::ofstream(dir / "Sounds" / "Match" / "kick.wav") << "x";
    const std::string base = dir.string();

    EXPECT_EQ(platform::ResolvePath(base + "\\Sounds\\Match\\kick.wav"), base + "/Sounds/Match/kick.wav");
    EXPECT_EQ(platform::ResolvePath(base + "/sounds/MATCH/Kick.WAV"), base + "/Sounds/Match/kick.wav");
    // A trailing slash survives the lookup, so a folder path can still be joined with a name.
    EXPECT_EQ(platform::ResolvePath(base + "/sounds/match/"), base + "/Sounds/Match/");
    EXPECT_TRUE(platform::FileExists(base + "\\SOUNDS\\match\\kick.wav"));
    EXPECT_TRUE(platform::FolderExists(base + "/sounds"));
    // Unmatched paths come back normalised and unchanged otherwise.
    EXPECT_EQ(platform::ResolvePath(base + "\\Nope\\x.wav"), base + "/Nope/x.wav");
    EXPECT_FALSE(platform::FileExists(base + "/sounds/match/none.wav"));
}

TEST(FilePath, FileNameOf) {
    EXPECT_EQ(platform::FileNameOf("a/b/c.rcg"), "c.rcg");
    EXPECT_EQ(platform::FileNameOf("a\\b\\c.3dlog"), "c.3dlog");
    // Without a separator the whole text is the name.
    EXPECT_EQ(platform::FileNameOf("plain"), "plain");
}
