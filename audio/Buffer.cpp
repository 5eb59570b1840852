/*
 * Keeps a sound's bytes in memory and plays them through one OpenAL source and buffer. Callers
 * write through the pointers Lock gives, then Unlock uploads the whole memory, which also stops
 * the source and rewinds it. A primary buffer has neither memory nor source, so methods test for
 * it before touching OpenAL. OpenAL calls act on the current context, so the device's own is made
 * current before them. A lost buffer refuses Lock and Play until Restore.
 */
#include "audio/Buffer.h"

#include <algorithm>

#include <AL/al.h>

#include "audio/Device.h"

namespace audio {

// The device's context must already be current, as CreateBuffer arranges. When OpenAL gives no
// source or no buffer, both names stay 0, which CreateBuffer takes as failure; a source already
// made is deleted.
Buffer::Buffer(Device* device, const BufferDesc& desc, int alFormat)
    : device_(device), flags_(desc.flags), alFormat_(alFormat) {
    if (desc.flags & CapsPrimary) return;
    format_ = *desc.format;
    memory_.assign(desc.bytes, 0);
    alGetError();
    ALuint names[2] = {0, 0};
    alGenSources(1, &names[0]);
    if (alGetError() != AL_NO_ERROR) return;
    alGenBuffers(1, &names[1]);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &names[0]);
        return;
    }
    source_ = names[0];
    alBuffer_ = names[1];
}

Buffer::~Buffer() {
    if (source_ == 0) return;
    device_->MakeCurrent();
    ALuint source = source_;
    ALuint buffer = alBuffer_;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

Result Buffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                    void** region2, std::uint32_t* bytes2) {
    if (flags_ & CapsPrimary) return ErrInvalidCall;
    if (lost_) return ErrBufferLost;
    const std::uint32_t size = Size();
    if (!region1 || !bytes1 || bytes == 0 || bytes > size || offset >= size) return ErrInvalidParam;
    // A range may pass the end and go on at the start: in 1000 bytes, offset 900 with length 300
    // gives 100 bytes at 900 and 200 at 0.
    const std::uint32_t first = std::min(bytes, size - offset);
    if (first < bytes && (!region2 || !bytes2)) return ErrInvalidParam;
    *region1 = memory_.data() + offset;
    *bytes1 = first;
    if (region2) *region2 = first < bytes ? memory_.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return Ok;
}

Result Buffer::Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2) {
    if (flags_ & CapsPrimary) return ErrInvalidCall;
    const auto* begin = memory_.data();
    const auto* end = begin + memory_.size();
    // A null region passes only with length 0, the pair Lock gives for the second region when the
    // range did not wrap.
    auto inside = [&](void* region, std::uint32_t bytes) {
        const auto* p = static_cast<const std::uint8_t*>(region);
        return !region ? bytes == 0 : p >= begin && bytes <= static_cast<std::uint32_t>(end - p);
    };
    if (!inside(region1, bytes1) || !inside(region2, bytes2)) return ErrInvalidParam;
    return Upload();
}

// Hands the memory to the OpenAL buffer. OpenAL refuses new data for a buffer a source
// holds, so the source lets go of it first; the source is left at its start.
Result Buffer::Upload() {
    device_->MakeCurrent();
    alGetError();
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    // Only whole sample frames are uploaded: with a blockAlign of 4, 1003 bytes give 1000.
    // AlFormatOf accepts no format whose blockAlign is 0, so the division is defined.
    const std::uint32_t whole = Size() / format_.blockAlign * format_.blockAlign;
    alBufferData(alBuffer_, alFormat_, memory_.data(), static_cast<ALsizei>(whole),
                 static_cast<ALsizei>(format_.samplesPerSec));
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(alBuffer_));
    return alGetError() == AL_NO_ERROR ? Ok : ErrBackend;
}

Result Buffer::Play(std::uint32_t, std::uint32_t, std::uint32_t flags) {
    if (flags_ & CapsPrimary) return ErrInvalidCall;
    if (lost_) return ErrBufferLost;
    device_->MakeCurrent();
    alSourcei(source_, AL_LOOPING, (flags & PlayLooping) ? AL_TRUE : AL_FALSE);
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // OpenAL would restart a playing source.
    if (state != AL_PLAYING) alSourcePlay(source_);
    return Ok;
}

Result Buffer::Stop() {
    if (flags_ & CapsPrimary) return Ok;
    device_->MakeCurrent();
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourcePause(source_);
    return Ok;
}

Result Buffer::GetStatus(std::uint32_t* status) const {
    if (!status) return ErrInvalidParam;
    *status = 0;
    if (lost_) *status |= StatusLost;
    if (flags_ & CapsPrimary) return Ok;
    device_->MakeCurrent();
    ALint state = AL_INITIAL;
    ALint looping = AL_FALSE;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    alGetSourcei(source_, AL_LOOPING, &looping);
    // A paused source keeps its AL_LOOPING setting, so the looping bit is reported only together
    // with the playing one.
    if (state == AL_PLAYING) *status |= StatusPlaying | (looping ? StatusLooping : 0);
    return Ok;
}

Result Buffer::GetCurrentPosition(std::uint32_t* playByte) const {
    if (!playByte) return ErrInvalidParam;
    *playByte = 0;
    if (flags_ & CapsPrimary) return ErrInvalidCall;
    device_->MakeCurrent();
    ALint offset = 0;
    alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
    *playByte = static_cast<std::uint32_t>(std::max(offset, 0));
    return Ok;
}

Result Buffer::Restore() {
    lost_ = false;
    return Ok;
}

Result Buffer::QueryBuffer3D(std::unique_ptr<Buffer3D>& out) {
    // This handle needs a secondary buffer and the listener a primary one, both with CapsCtrl3D,
    // so no buffer offers both.
    if ((flags_ & CapsPrimary) || !(flags_ & CapsCtrl3D)) return ErrNoInterface;
    out = std::make_unique<Buffer3D>(this);
    return Ok;
}

Result Buffer::QueryListener(std::unique_ptr<Listener>& out) {
    if (!(flags_ & CapsPrimary) || !(flags_ & CapsCtrl3D)) return ErrNoInterface;
    out = std::make_unique<Listener>(device_);
    return Ok;
}

void Buffer::SimulateLoss() {
    if (flags_ & CapsPrimary) return;
    // The zeroed memory is uploaded so that OpenAL's copy loses the sound too. Restore clears only
    // the flag, so the caller must fill the buffer again.
    std::fill(memory_.begin(), memory_.end(), std::uint8_t{0});
    Upload();
    lost_ = true;
}

}  // namespace audio
