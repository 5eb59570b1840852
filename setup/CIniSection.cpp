/*
 * Ties a file and a section name together and passes them with each key to the platform's profile
 * functions, keeping no values itself.
 */
#include "setup/CIniSection.h"

#include <cstdio>

#include "platform/Profile.h"

CIniSection::CIniSection(std::string fileName, std::string sectionName)
    : m_strFileName(std::move(fileName)), m_strSection(std::move(sectionName)) {}

int CIniSection::ReadInt(const std::string& key, int defaultValue) const {
    return platform::GetPrivateProfileInt(m_strSection, key, defaultValue, m_strFileName);
}

int CIniSection::WriteInt(const std::string& key, int value) const {
    char text[256];
    // The profile call stores strings, so the number is first written out; -1 becomes "-1".
    std::snprintf(text, sizeof text, "%i", value);
    return platform::WritePrivateProfileString(m_strSection, key, text, m_strFileName) ? 1 : 0;
}
