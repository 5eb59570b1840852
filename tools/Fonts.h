#pragma once
#include <string>

namespace tools {

// The 2D toolkit's fonts of the heads-up display, as metrics files in Fonts/ whose faces are
// DejaVu Sans and DejaVu Sans Bold, copied beside them with their licence from the system's
// font folder, so that the data set keeps working when it is moved. False when a face is
// missing there or a file could not be written.
bool WriteFonts(const std::string& folder);

}  // namespace tools
