/*
 * Keeps a short list of paths in memory, newest first, and mirrors it in a settings file. Load
 * replaces the list with what the file holds, while Add and Remove change the list and write it
 * back at once through Save.
 */
#include "app/CRecentFileList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Profile.h"

namespace {

constexpr const char* kSection = "Recent File List";

std::string KeyOf(int i) { return "File" + std::to_string(i + 1); }

}  // namespace

CRecentFileList::CRecentFileList(std::string settingsFile) : m_strSettingsFile(std::move(settingsFile)) {}

void CRecentFileList::Load() {
    m_Files.clear();
    for (int i = 0; i < kSize; ++i) {
        std::string path = platform::GetPrivateProfileString(kSection, KeyOf(i), "", m_strSettingsFile);
        // Empty entries are skipped, so File1 and File3 alone load as indexes 0 and 1.
        if (!path.empty()) m_Files.push_back(std::move(path));
    }
}

void CRecentFileList::Add(const std::string& path) {
    // Erasing first makes a path already listed move to the front instead of appearing twice.
    std::erase(m_Files, path);
    m_Files.insert(m_Files.begin(), path);
    if (m_Files.size() > static_cast<std::size_t>(kSize)) m_Files.resize(kSize);
    Save();
}

void CRecentFileList::Remove(std::size_t index) {
    if (index >= m_Files.size()) return;
    m_Files.erase(m_Files.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
}

std::string CRecentFileList::FolderOfNewest() const {
    if (m_Files.empty()) return {};
    std::error_code error;
    // Made absolute first, as a bare file name has no parent path.
    const std::filesystem::path folder = std::filesystem::absolute(m_Files.front(), error).parent_path();
    if (error || !std::filesystem::is_directory(folder, error)) return {};
    return folder.string();
}

void CRecentFileList::Save() const {
    for (int i = 0; i < kSize; ++i) {
        // Unused keys are overwritten with an empty text; otherwise a removed path would return at
        // the next Load.
        const std::string path = i < static_cast<int>(m_Files.size()) ? m_Files[static_cast<std::size_t>(i)] : "";
        platform::WritePrivateProfileString(kSection, KeyOf(i), path, m_strSettingsFile);
    }
}
