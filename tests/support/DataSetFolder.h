#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Profile.h"
#include "support/TestPaths.h"
#include "tools/DataSet.h"

// A scratch copy of the default data set to work in, as the monitor works in its data
// folder, with a stored video mode in a settings folder of its own. Both the working folder
// and the settings folder come back when it goes. For tests that link the tools library.
class DataSetFolder {
public:
    explicit DataSetFolder(const std::string& name)
        : dir(ScratchDir(name)), former_(std::filesystem::current_path()) {
        if (const char* config = std::getenv("TAVRINOX_CONFIG_DIR")) formerConfig_ = config;
        written = tools::WriteDataSet(dir.string(), error);
        std::filesystem::current_path(dir);
        setenv("TAVRINOX_CONFIG_DIR", (dir / "config").c_str(), 1);
        platform::WritePrivateProfileString("Settings", "VideoDevice", "0", "Tavrinox.ini");
        platform::WritePrivateProfileString("Settings", "VideoMode", "0", "Tavrinox.ini");
    }
    ~DataSetFolder() {
        std::filesystem::current_path(former_);
        if (formerConfig_.empty()) {
            unsetenv("TAVRINOX_CONFIG_DIR");
        } else {
            setenv("TAVRINOX_CONFIG_DIR", formerConfig_.c_str(), 1);
        }
    }
    DataSetFolder(const DataSetFolder&) = delete;
    DataSetFolder& operator=(const DataSetFolder&) = delete;

    std::filesystem::path dir;
    bool written = false;
    std::string error;

private:
    std::filesystem::path former_;
    std::string formerConfig_;
};
