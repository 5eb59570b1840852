#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestPaths.h"

// While it lives, fontconfig reads a configuration that names no font folder, so the
// system's fonts cannot be found through it.
class HiddenSystemFonts {
public:
    HiddenSystemFonts() : dir_(ScratchDir("no-system-fonts")) {
        if (const char* former = std::getenv("FONTCONFIG_FILE")) former_ = former;
        std::ofstream(dir_ / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                           << "<fontconfig><cachedir>" << (dir_ / "cache").string()
                                           << "</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
    }
    ~HiddenSystemFonts() {
        if (former_.empty())
            unsetenv("FONTCONFIG_FILE");
        else
            setenv("FONTCONFIG_FILE", former_.c_str(), 1);
    }
    HiddenSystemFonts(const HiddenSystemFonts&) = delete;
    HiddenSystemFonts& operator=(const HiddenSystemFonts&) = delete;

private:
    std::filesystem::path dir_;
    std::string former_;
};
