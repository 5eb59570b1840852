#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What each fuzz target defines: one input through one reader of outside input. A finding
// is a crash, a sanitizer report, a hang or an Expect that fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// A folder of this process's own below the temporary folder, removed at exit.
const std::string& ScratchDir();
// The whole file becomes the bytes; false when it cannot be written.
bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
// Message boxes answer OK without showing anything; they are counted, and the text of the
// last one is kept.
void QuietMessageBoxes();
std::size_t BoxesShown();
const std::string& LastBoxText();
// Starts the engine once, on a headless context of its own; false when it cannot.
bool StartEngine();
// A property every input must keep: aborts with the text when it does not hold.
void Expect(bool holds, const char* what);

}  // namespace fuzz
