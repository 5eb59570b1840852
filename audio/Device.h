#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioTypes.h"

namespace audio {

class Buffer;

// Which real device "the default device" is. Users get OpenAL's default output; tests
// choose the loopback device (mixed on demand by Render) or a named device, and may make
// one of the opening steps fail with a given number.
struct DeviceChoice {
    enum class Backend { System, Loopback };
    Backend backend = Backend::System;
    std::string deviceName;          // System: an OpenAL device name, empty for its default
    Result failCreate = Ok;
    Result failInitialize = Ok;
    Result failCooperativeLevel = Ok;
};

// Sets the choice used by every later Device::Create and returns the former one.
DeviceChoice ChooseDevice(const DeviceChoice& choice);

// The loopback device's output: interleaved stereo float samples at this rate, not dithered.
constexpr int LoopbackRate = 44100;
constexpr int LoopbackChannels = 2;

// A sound device: created, then opened on a device, then given a cooperative level.
// Buffers made by it must be released before it.
class Device {
public:
    static Result Create(std::unique_ptr<Device>& out);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Opens the chosen device; a name other than null selects that OpenAL device.
    Result Initialize(const char* deviceName);
    Result SetCooperativeLevel(Window window, unsigned level);
    Result CreateBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>& out);

    bool IsLoopback() const { return loopback_; }
    // Loopback only: mixes the next frames of every playing buffer into out
    // (frames × LoopbackChannels samples).
    Result Render(float* out, int frames);

    // Makes this device's context the current one for the OpenAL calls that follow.
    void MakeCurrent() const;

private:
    explicit Device(const DeviceChoice& choice);

    DeviceChoice choice_;
    // OpenAL's device and context, kept opaque so that callers need no OpenAL header.
    void* device_ = nullptr;
    void* context_ = nullptr;
    bool loopback_ = false;
    Window window_ = nullptr;
    unsigned level_ = 0;
};

}  // namespace audio
