#pragma once
#include <cstdint>

// Vocabulary of the sound device layer: result numbers, the wave format, buffer
// capability and play flags, buffer status bits.
namespace audio {

// 0 is success; failures are negative numbers that callers may show to the user.
using Result = std::int32_t;
constexpr Result Ok = 0;
constexpr Result ErrNoDriver = -1;            // the sound device does not open
constexpr Result ErrInvalidParam = -2;        // a size, format or flag the device refuses
constexpr Result ErrBadFormat = -3;           // a wave format the device cannot play
constexpr Result ErrNotInitialized = -4;      // the device object was not opened on a device
constexpr Result ErrAlreadyInitialized = -5;
constexpr Result ErrBufferLost = -6;          // the buffer's memory must be restored first
constexpr Result ErrNoInterface = -7;         // the buffer does not offer the asked handle
constexpr Result ErrInvalidCall = -8;         // not allowed on this kind of buffer
constexpr Result ErrBackend = -9;             // OpenAL refused a call

// The host window a device is opened for; this platform does not need it.
using Window = void*;

// Cooperative levels.
constexpr unsigned CoopNormal = 1;
constexpr unsigned CoopExclusive = 3;
constexpr unsigned CoopWritePrimary = 4;

// Capability flags of a buffer.
constexpr std::uint32_t CapsPrimary = 0x01;
constexpr std::uint32_t CapsStatic = 0x02;
constexpr std::uint32_t CapsCtrl3D = 0x10;
constexpr std::uint32_t CapsCtrlFrequency = 0x20;
constexpr std::uint32_t CapsCtrlPan = 0x40;
constexpr std::uint32_t CapsCtrlVolume = 0x80;

// Play flags.
constexpr std::uint32_t PlayLooping = 0x01;

// Status bits.
constexpr std::uint32_t StatusPlaying = 0x01;
constexpr std::uint32_t StatusLost = 0x02;
constexpr std::uint32_t StatusLooping = 0x04;

// Format tags.
constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// The format block of a wave file, field for field (18 bytes in the file).
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};
constexpr std::uint32_t WaveFormatFileSize = 18;

// What a new buffer should be: its capabilities, its size in bytes and its format
// (neither for the primary buffer).
struct BufferDesc {
    std::uint32_t flags = 0;
    std::uint32_t bytes = 0;
    const WaveFormat* format = nullptr;
};

}  // namespace audio
