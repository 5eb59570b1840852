/*
 * Reads and edits INI files as lists of lines. Each lookup loads the whole file, finds the
 * section's range of lines and then the key inside it, so a change made by another program is seen
 * on the next call. Writing shares the load and the section search, replaces or adds lines in the
 * list, and saves it through a temporary file renamed over the target.
 */
#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Line texts without their endings, plus what is needed to write the file back in the same form.
// The defaults describe a new file: LF endings and a newline after the last line.
struct Lines {
    std::vector<std::string> lines;
    bool crlf = false;
    bool finalNewline = true;
};

std::optional<Lines> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    Lines result;
    // One CRLF anywhere marks the whole file as CRLF, and the writer then uses it for every
    // ending.
    result.crlf = text.find("\r\n") != std::string::npos;
    result.finalNewline = text.empty() || text.back() == '\n';
    std::size_t pos = 0;
    // "a\nb\n" gives two lines, not a third empty one; whether the last line was ended is kept in
    // finalNewline.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.lines.push_back(std::move(line));
        pos = end + 1;
    }
    return result;
}

// "[name]" -> name; nullopt for any other line.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    // Text after the bracket is ignored: "[ Game ] x" gives "Game".
    const std::size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key of a "key=value" line; nullopt for comments and other lines.
std::optional<std::string> KeyName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
    // The first '=' splits the line, so a value may itself contain '='.
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(t.substr(0, eq));
}

// A value in one pair of matching quotes, single or double, is read without them.
std::string Unquoted(const std::string& value) {
    // The length check keeps a lone quote character from matching itself as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Index range [first, last) of the section's body, nullopt when absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const Lines& file, const std::string& section) {
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const auto name = SectionName(file.lines[i]);
        if (!name || !SameIgnoringCase(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < file.lines.size() && !SectionName(file.lines[end])) ++end;
        // The first section of that name wins. A header at index 0 with the next at 3 gives [1,
        // 3); a header directly followed by another gives an empty range.
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<std::string> FindValue(const std::string& section, const std::string& key, const std::string& fileName) {
    const auto file = Load(ProfilePath(fileName));
    if (!file) return std::nullopt;
    const auto range = FindSection(*file, section);
    if (!range) return std::nullopt;
    for (std::size_t i = range->first; i < range->second; ++i) {
        const auto name = KeyName(file->lines[i]);
        if (name && SameIgnoringCase(*name, key)) {
            const std::string& line = file->lines[i];
            // KeyName has already proved that '=' is present. Trimming comes before unquoting so
            // that blanks inside the quotes survive.
            return Unquoted(Trim(line.substr(line.find('=') + 1)));
        }
    }
    return std::nullopt;
}

}  // namespace

std::string ProfilePath(const std::string& fileName) {
    if (fileName.find_first_of("/\\") != std::string::npos) return fileName;
    fs::path folder;
    // A variable that is set but empty counts as unset and the next one is tried.
    if (const char* own = std::getenv("TAVRINOX_CONFIG_DIR"); own && *own) {
        folder = own;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = fs::path(home) / ".config";
    } else {
        folder = ".";
    }
    return (folder / fileName).string();
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& fileName) {
    const auto value = FindValue(section, key, fileName);
    if (!value || value->empty()) return defaultValue;
    std::size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) negative = (*value)[i++] == '-';
    long long n = 0;
    while (i < value->size() && std::isdigit(static_cast<unsigned char>((*value)[i]))) {
        // The cap keeps n * 10 from overflowing however many digits follow. Anything from 2^32 up
        // stays at 2^32, which the cast below turns into 0.
        n = std::min<long long>(n * 10 + ((*value)[i++] - '0'), 1LL << 32);
    }
    // Going through unsigned keeps the low 32 bits: "4294967295" gives -1 and "-5" gives -5.
    return static_cast<int>(static_cast<unsigned>(negative ? -n : n));
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName) {
    return FindValue(section, key, fileName).value_or(defaultValue);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName) {
    const std::string path = ProfilePath(fileName);
    // A file that cannot be opened starts as an empty list, so the first write creates it.
    Lines file = Load(path).value_or(Lines{});
    const std::string entry = key + "=" + value;
    const auto range = FindSection(file, section);
    if (!range) {
        file.lines.push_back("[" + section + "]");
        file.lines.push_back(entry);
    } else {
        bool replaced = false;
        std::size_t lastEntry = range->first;  // insert after the section's last non-blank line
        for (std::size_t i = range->first; i < range->second; ++i) {
            if (!Trim(file.lines[i]).empty()) lastEntry = i + 1;
            const auto name = KeyName(file.lines[i]);
            if (name && SameIgnoringCase(*name, key)) {
                file.lines[i] = entry;
                replaced = true;
                // Stops at the first match, the same line FindValue would read.
                break;
            }
        }
        if (!replaced) file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(lastEntry), entry);
    }

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // The error is not checked here, because without the folder opening the temporary file fails
    // below.
    if (!parent.empty()) fs::create_directories(parent, ec);
    // Kept beside the target so that the rename stays within one folder and replaces the file in a
    // single step.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const char* eol = file.crlf ? "\r\n" : "\n";
        for (std::size_t i = 0; i < file.lines.size(); ++i) {
            out << file.lines[i];
            if (i + 1 < file.lines.size() || file.finalNewline) out << eol;
        }
        // Flushing brings out a failed write before the rename, while the old file is still in
        // place.
        if (!out.flush()) return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace platform
