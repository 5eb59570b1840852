#pragma once
#include <string>

// Private-profile (INI) files. A bare file name lives in the one settings folder that
// every program of this system shares: $TAVRINOX_CONFIG_DIR, else $XDG_CONFIG_HOME, else
// ~/.config. Section and key names match without regard to case.
namespace platform {

// Where a settings file of the given name is kept; names with a folder stay as they are.
std::string ProfilePath(const std::string& fileName);

// The key's value read as an integer: optional blanks, an optional sign, then the leading
// digits (none gives 0). The default when the file, the section or the key is missing, or
// the value is empty.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& fileName);

// The key's text, or the default when missing. Values are trimmed, and one pair of quotes
// around a value is stripped.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);

// Writes key=value into the section: replaces the key in place, or adds it at the end of the
// section, or adds the section at the end of the file; creates the file (and its folder).
// Every other line stays as it was. False when the file cannot be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName);

}  // namespace platform
