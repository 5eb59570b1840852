/*
 * Opens an OpenAL device with its context and makes the buffers that play in it. ChooseDevice sets
 * a process-wide choice that Create copies into the new device, so a later change does not reach
 * devices already made. Initialize must succeed before SetCooperativeLevel or CreateBuffer, which
 * otherwise return ErrNotInitialized.
 */
#include "audio/Device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "audio/Buffer.h"

namespace audio {

namespace {

DeviceChoice& CurrentChoice() {
    static DeviceChoice choice;
    return choice;
}

// The OpenAL format of a PCM wave format, 0 when OpenAL cannot play it.
ALenum AlFormatOf(const WaveFormat& format) {
    if (format.formatTag != FormatPcm && format.formatTag != FormatExtensible) return 0;
    // The blockAlign must match the samples exactly: 16-bit stereo needs 2 * (16 / 8) = 4. A
    // 12-bit mono format with blockAlign 1 passes here but meets none of the pairs below.
    if (format.samplesPerSec == 0 || format.blockAlign != format.channels * (format.bitsPerSample / 8)) return 0;
    if (format.channels == 1 && format.bitsPerSample == 8) return AL_FORMAT_MONO8;
    if (format.channels == 1 && format.bitsPerSample == 16) return AL_FORMAT_MONO16;
    if (format.channels == 2 && format.bitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (format.channels == 2 && format.bitsPerSample == 16) return AL_FORMAT_STEREO16;
    return 0;
}

ALCdevice* Al(void* device) {
    return static_cast<ALCdevice*>(device);
}

ALCcontext* AlContext(void* context) {
    return static_cast<ALCcontext*>(context);
}

}  // namespace

DeviceChoice ChooseDevice(const DeviceChoice& choice) {
    DeviceChoice previous = CurrentChoice();
    CurrentChoice() = choice;
    return previous;
}

Device::Device(const DeviceChoice& choice) : choice_(choice) {}

Result Device::Create(std::unique_ptr<Device>& out) {
    const DeviceChoice& choice = CurrentChoice();
    if (choice.failCreate != Ok) return choice.failCreate;
    out.reset(new Device(choice));
    return Ok;
}

Device::~Device() {
    if (context_) {
        // The context is released before it is destroyed, and the device closes last because
        // OpenAL refuses to close one that still has contexts.
        if (alcGetCurrentContext() == AlContext(context_)) alcMakeContextCurrent(nullptr);
        alcDestroyContext(AlContext(context_));
    }
    if (device_) alcCloseDevice(Al(device_));
}

Result Device::Initialize(const char* deviceName) {
    if (device_) return ErrAlreadyInitialized;
    if (choice_.failInitialize != Ok) return choice_.failInitialize;
    // A null argument falls back to the choice's name, and an empty name becomes null, which opens
    // the default output. Loopback ignores the name.
    std::string name = deviceName ? deviceName : choice_.deviceName;
    const ALCchar* alName = name.empty() ? nullptr : name.c_str();
    if (choice_.backend == DeviceChoice::Backend::Loopback) {
        device_ = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!device_) return ErrNoDriver;
        // Matches what Render hands out: stereo floats at LoopbackRate. Limiter and HRTF are off
        // so that neither alters the mix.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, LoopbackRate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_HRTF_SOFT, ALC_FALSE, 0};
        context_ = alcCreateContext(Al(device_), attributes);
        loopback_ = true;
    } else {
        device_ = alcOpenDevice(alName);
        if (!device_) return ErrNoDriver;
        context_ = alcCreateContext(Al(device_), nullptr);
    }
    if (!context_) {
        alcCloseDevice(Al(device_));
        // Lets Initialize be tried again; left set, device_ would point to a closed device and the
        // next call would return ErrAlreadyInitialized.
        device_ = nullptr;
        loopback_ = false;
        return ErrBackend;
    }
    MakeCurrent();
    return Ok;
}

Result Device::SetCooperativeLevel(Window window, unsigned level) {
    if (!device_) return ErrNotInitialized;
    if (choice_.failCooperativeLevel != Ok) return choice_.failCooperativeLevel;
    if (level < CoopNormal || level > CoopWritePrimary) return ErrInvalidParam;
    window_ = window;
    level_ = level;
    return Ok;
}

Result Device::CreateBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>& out) {
    if (!device_) return ErrNotInitialized;
    if (desc.flags & CapsPrimary) {
        if (desc.bytes != 0 || desc.format) return ErrInvalidParam;
        out.reset(new Buffer(this, desc, 0));
        return Ok;
    }
    if (desc.bytes == 0 || !desc.format) return ErrInvalidParam;
    ALenum alFormat = AlFormatOf(*desc.format);
    if (alFormat == 0) return ErrBadFormat;
    MakeCurrent();
    std::unique_ptr<Buffer> buffer(new Buffer(this, desc, alFormat));
    // A constructor returns no result, so zero names tell of the failure. The caller's pointer is
    // replaced only on success.
    if (buffer->source_ == 0 || buffer->alBuffer_ == 0) return ErrBackend;
    out = std::move(buffer);
    return Ok;
}

Result Device::Render(float* out, int frames) {
    if (!loopback_) return ErrInvalidCall;
    if (!out || frames < 0) return ErrInvalidParam;
    MakeCurrent();
    // Sources advance only by the frames asked for here: 441 frames move them 10 ms and write 882
    // floats.
    alcRenderSamplesSOFT(Al(device_), out, frames);
    return Ok;
}

void Device::MakeCurrent() const {
    if (context_ && alcGetCurrentContext() != AlContext(context_)) alcMakeContextCurrent(AlContext(context_));
}

}  // namespace audio
