#pragma once
#include <string>

namespace tools {

// Writes the monitor's default data set below the folder: models/, textures/, misc/ and
// Sounds/Match/. False, with the reason, when a file could not be written.
bool WriteDataSet(const std::string& folder, std::string& error);

}  // namespace tools
