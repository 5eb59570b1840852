#pragma once
#include <string>
#include <vector>

// The most recently opened logs, newest first, kept in the settings file's section
// "Recent File List" as File1 to File4.
class CRecentFileList {
public:
    static constexpr int kSize = 4;

    explicit CRecentFileList(std::string settingsFile = "Tavrinox.ini");

    void Load();
    // Puts the path first (once) and saves the list.
    void Add(const std::string& path);
    // Takes the entry out of the list and saves it; an index past the list does nothing.
    void Remove(std::size_t index);
    const std::vector<std::string>& GetFiles() const { return m_Files; }
    // The folder of the newest entry, where the next log is looked for; empty without an
    // entry or when that folder is gone.
    std::string FolderOfNewest() const;

private:
    void Save() const;

    std::string m_strSettingsFile;
    std::vector<std::string> m_Files;
};
