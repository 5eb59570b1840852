#pragma once
#include <string>

// File names as the system writes them use '\' and Windows letter case
// ("Sounds\Match", "models/Baliza.Dff"). These helpers map them to this file system.
namespace platform {

// '\' becomes '/'. When the exact path does not exist, each component that is missing is
// matched without regard to case in its folder. A path that cannot be matched comes back
// normalised but otherwise unchanged.
std::string ResolvePath(const std::string& path);

bool FileExists(const std::string& path);     // a regular file (after ResolvePath)
bool FolderExists(const std::string& path);   // a folder (after ResolvePath)

// The name without its folder ("a/b/c.rcg" -> "c.rcg"); both separators count.
std::string FileNameOf(const std::string& path);

}  // namespace platform
