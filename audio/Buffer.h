#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioTypes.h"

namespace audio {

class Device;
class Buffer3D;
class Listener;

// A sound buffer: the primary buffer (no memory; gives the listener) or a static
// secondary buffer filled through Lock/Unlock and played by an OpenAL source.
class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Gives one or two regions (the second when the range wraps to the start) of the
    // buffer's memory; Unlock hands the memory to the device.
    Result Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                void** region2, std::uint32_t* bytes2);
    Result Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2);

    // Starts the buffer, or when it already plays only takes the new looping flag.
    Result Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    // Pauses: the next Play continues from the same position.
    Result Stop();
    Result GetStatus(std::uint32_t* status) const;
    Result GetCurrentPosition(std::uint32_t* playByte) const;
    Result Restore();

    Result QueryBuffer3D(std::unique_ptr<Buffer3D>& out);
    Result QueryListener(std::unique_ptr<Listener>& out);

    std::uint32_t Size() const { return static_cast<std::uint32_t>(memory_.size()); }

    // OpenAL never loses a buffer; tests make it happen: the buffer stops, its memory
    // is cleared and it reports lost until restored.
    void SimulateLoss();

private:
    friend class Device;
    Buffer(Device* device, const BufferDesc& desc, int alFormat);
    Result Upload();

    Device* device_;
    std::uint32_t flags_;
    WaveFormat format_{};
    int alFormat_ = 0;
    std::uint32_t source_ = 0;
    std::uint32_t alBuffer_ = 0;
    std::vector<std::uint8_t> memory_;
    bool lost_ = false;
};

// The 3D handle of a secondary buffer. Nothing sets 3D parameters through it: the buffer
// plays with the default ones (at the listener's position).
class Buffer3D {
public:
    explicit Buffer3D(Buffer* buffer) : buffer_(buffer) {}
    Buffer* GetBuffer() const { return buffer_; }

private:
    Buffer* buffer_;
};

// The 3D listener handle of a device.
class Listener {
public:
    explicit Listener(Device* device) : device_(device) {}
    Device* GetDevice() const { return device_; }

private:
    Device* device_;
};

}  // namespace audio
