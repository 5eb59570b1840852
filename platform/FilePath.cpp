/*
 * Maps a path with backslashes and any letter case onto the names that exist on disk. ResolvePath
 * walks it component by component from the root or the current folder, and both existence checks
 * go through it, so they accept the same spellings. Nothing is cached; each call looks at the file
 * system again.
 */
#include "platform/FilePath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // Bytes arrive as unsigned char because tolower is undefined for most negative
               // values.
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::error_code ec;
    if (normal.empty() || fs::exists(normal, ec)) return normal;

    const bool absolute = normal.front() == '/';
    fs::path resolved = absolute ? fs::path("/") : fs::path();
    std::size_t pos = absolute ? 1 : 0;
    // "Sounds/Match" gives "Sounds" at 0 and "Match" at 7, then pos 13 passes the size 12. Doubled
    // slashes give empty parts, which are skipped.
    while (pos <= normal.size()) {
        std::size_t next = normal.find('/', pos);
        if (next == std::string::npos) next = normal.size();
        std::string part = normal.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        fs::path candidate = resolved / part;
        if (!fs::exists(candidate, ec)) {
            // An empty path cannot be listed, so "." stands in here only and the result gains no
            // "./".
            const fs::path folder = resolved.empty() ? fs::path(".") : resolved;
            bool found = false;
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                if (SameIgnoringCase(it->path().filename().string(), part)) {
                    candidate = resolved / it->path().filename();
                    found = true;
                    break;
                }
            }
            if (!found) return normal;
        }
        resolved = candidate;
    }
    std::string result = resolved.string();
    // The walk drops a trailing slash, so it is put back.
    if (normal.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
    return result;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(path), ec);
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(ResolvePath(path), ec);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace platform
