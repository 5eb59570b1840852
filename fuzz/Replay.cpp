// The plain build of a fuzz target: every file named, and every file in every folder named,
// goes through the target once, in name order. A folder's entry that is not a file (a link
// to nothing, a pipe, a folder) fails the replay with its name, as libFuzzer would pass it
// over without a word.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

// The file's bytes; false when it cannot be opened or a read fails.
bool ReadWhole(const fs::path& path, std::vector<char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char block[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + n);
    const bool read = !std::ferror(file);
    std::fclose(file);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        if (fs::is_directory(path)) {
            std::error_code error;
            for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
                if (!entry->is_regular_file()) {
                    std::fprintf(stderr, "%s: not a file\n", entry->path().c_str());
                    return 1;
                }
                inputs.push_back(entry->path());
            }
            if (error) {
                std::fprintf(stderr, "%s: cannot be listed\n", argv[i]);
                return 1;
            }
        } else if (fs::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            return 1;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& path : inputs) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        std::vector<char> bytes;
        if (!ReadWhole(path, bytes)) {
            std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
            return 1;
        }
        // As libFuzzer does, an empty input still comes with a valid pointer.
        static const std::uint8_t none = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &none : reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
