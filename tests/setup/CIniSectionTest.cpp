/*
 * Drives CIniSection through a real file in a scratch folder named by TAVRINOX_CONFIG_DIR, in one
 * sequence where the later checks rely on the values stored by the earlier writes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "setup/CIniSection.h"
#include "support/TestPaths.h"

TEST(CIniSection, ReadsWritesAndSharesOneFolder) {
    const auto dir = ScratchDir("ini");
    setenv("TAVRINOX_CONFIG_DIR", dir.c_str(), 1);
    const CIniSection ini("Tavrinox.ini", "Settings");
    EXPECT_EQ(ini.ReadInt("VideoDevice", -1), -1);  // no file

    EXPECT_EQ(ini.WriteInt("VideoDevice", 3), 1);
    EXPECT_EQ(ini.ReadInt("VideoDevice", -1), 3);
    EXPECT_EQ(ini.ReadInt("VideoMode", -1), -1);  // only the other key exists
    EXPECT_EQ(ini.WriteInt("VideoMode", 0), 1);
    // Overwriting a key keeps its line and its place: the file text checked below holds
    // VideoDevice once, still before VideoMode.
    EXPECT_EQ(ini.WriteInt("VideoDevice", 2), 1);

    // Another working folder reaches the same file.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    EXPECT_EQ(CIniSection("Tavrinox.ini", "Settings").ReadInt("VideoDevice", -1), 2);
    std::filesystem::current_path(cwd);

    std::ifstream in(dir / "Tavrinox.ini");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "[Settings]\nVideoDevice=2\nVideoMode=0\n");

    // Without the write right no file can be created or renamed inside the folder, and WriteInt
    // must report that with 0.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(ini.WriteInt("VideoMode", 1), 0);  // root writes anyway
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    unsetenv("TAVRINOX_CONFIG_DIR");
}
