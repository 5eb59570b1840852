#include "tools/Fonts.h"

#include <filesystem>
#include <fstream>

namespace tools {
namespace {

namespace fs = std::filesystem;

struct FontFile {
    const char* name;
    const char* face;
    int height;  // toolkit units, which the display sets to screen pixels
};

// Plain faces for the small texts, bold ones for the score line and the big titles.
constexpr FontFile kFonts[] = {
    {"t14", "DejaVuSans.ttf", 14},         {"t16", "DejaVuSans.ttf", 16},
    {"ftext", "DejaVuSans.ttf", 12},       {"gold", "DejaVuSans-Bold.ttf", 20},
    {"fbigtxt", "DejaVuSans-Bold.ttf", 32}, {"sim24", "DejaVuSans-Bold.ttf", 24},
};

bool Copy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

}  // namespace

bool WriteFonts(const std::string& folder) {
    const fs::path fonts = fs::path(folder) / "Fonts";
    std::error_code ec;
    fs::create_directories(fonts, ec);
    if (ec) return false;
    // The monospace face is the engine's debug character set.
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"})
        if (!Copy(fs::path(kDejaVuFolder) / face, fonts / face)) return false;
    // The faces' licence asks for its notice to travel with every copy.
    Copy("/usr/share/doc/fonts-dejavu-core/copyright", fonts / "DejaVu-LICENSE.txt");
    for (const FontFile& f : kFonts) {
        std::ofstream out(fonts / (std::string(f.name) + ".met"), std::ios::binary | std::ios::trunc);
        out << "tavrinox-font 1\n"
            << "# " << f.name << ": " << f.face << " at " << f.height << " pixels\n"
            << "face " << f.face << "\n"
            << "height " << f.height << "\n";
        if (!out.flush()) return false;
    }
    return true;
}

}  // namespace tools
