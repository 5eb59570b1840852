// The settings file as both programs use it: the monitor reads its two keys, the setup
// program writes them, and each write reads back while leaving the other key as it was.
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "setup/CIniSection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        ::setenv("TAVRINOX_CONFIG_DIR", fuzz::ScratchDir().c_str(), 1);
        return fuzz::ScratchDir() + "/Tavrinox.ini";
    }();
    if (!fuzz::WriteFile(path, data, size)) return 0;
    const CIniSection settings("Tavrinox.ini", "Settings");
    const int device = settings.ReadInt("VideoDevice", -1);
    int mode = settings.ReadInt("VideoMode", -1);
    if (settings.WriteInt("VideoMode", 7)) {
        mode = 7;
        fuzz::Expect(settings.ReadInt("VideoMode", -1) == 7, "the written mode to read back");
        fuzz::Expect(settings.ReadInt("VideoDevice", -1) == device, "the device kept");
    }
    if (settings.WriteInt("VideoDevice", -3)) {
        fuzz::Expect(settings.ReadInt("VideoDevice", -1) == -3, "the written device to read back");
        fuzz::Expect(settings.ReadInt("VideoMode", -1) == mode, "the mode kept");
    }
    return 0;
}
