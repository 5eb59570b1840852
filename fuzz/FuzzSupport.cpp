/*
 * Gives the fuzz targets their common ground: a scratch folder, file writing, silenced message
 * boxes, a single engine start and a check that aborts. The folder and the engine are set up on
 * first use and then shared by later inputs.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.h"
#include "fuzz/FuzzTarget.h"
#include "platform/MessageBox.h"

namespace fuzz {

namespace {

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrinox-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's in place; on failure path stays empty and the destructor
        // removes nothing.
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

}  // namespace

const std::string& ScratchDir() {
    static Scratch scratch;
    return scratch.path;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first so that the file is closed even after a short write; it also reports
    // buffered data that could not be written.
    return std::fclose(file) == 0 && written;
}

namespace {

std::size_t g_boxesShown = 0;
std::string g_lastBoxText;

}  // namespace

void QuietMessageBoxes() {
    platform::SetMessageBoxHandler([](const std::string& text, const std::string&, unsigned) {
        ++g_boxesShown;
        g_lastBoxText = text;
        return platform::IdOk;
    });
}

std::size_t BoxesShown() { return g_boxesShown; }

const std::string& LastBoxText() { return g_lastBoxText; }

bool StartEngine() {
    // A failed start is remembered too and not tried again.
    static const bool started = engine::EngineInit() && engine::EngineOpen(nullptr) && engine::EngineStart();
    return started;
}

void Expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: expected %s\n", what);
    std::abort();
}

}  // namespace fuzz
