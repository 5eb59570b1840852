#pragma once
#include <string>

// One section of one settings file. Every read and write goes to the file at once.
class CIniSection {
public:
    CIniSection(std::string fileName, std::string sectionName);

    // The key's value, or the default when the file, the section or the key is missing.
    int ReadInt(const std::string& key, int defaultValue) const;
    // Stores the value as decimal text; 1 on success, 0 when the file cannot be written.
    int WriteInt(const std::string& key, int value) const;

private:
    std::string m_strFileName;
    std::string m_strSection;
};
