#pragma once
#include <string>

namespace tools {

// The images of textures/: the statistics panel and the replay sign with their masks, the
// corona, the lens-flare elements with their masks; and "misc/flares.dat", the flare
// definition. False when a file could not be written.
bool WriteOverlays(const std::string& folder);

// The flare definition's text: fade time, glare factor, element count, then one line per
// element with its distance, size, alpha, texture and mask names.
std::string FlareDefinition();

}  // namespace tools
