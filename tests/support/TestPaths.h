#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Fixture files and a scratch folder per test run.
inline std::string FixturePath(const std::string& name) {
    return std::string(TAVRINOX_FIXTURES_DIR) + "/" + name;
}

inline std::filesystem::path TestOutputDir() {
    const char* dir = std::getenv("TAVRINOX_TEST_OUTPUT");
    std::filesystem::path p = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return p;
}

// A fresh, empty folder for one test.
inline std::filesystem::path ScratchDir(const std::string& name) {
    auto p = std::filesystem::temp_directory_path() / ("tavrinox-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}
