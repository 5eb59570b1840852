/*
 * Checks the audio layer against a loopback device, whose mixed output the tests pull themselves.
 * Time passes only in Render: asking for n frames moves each playing buffer of that device on by
 * n, so expected sound can be written down frame by frame with Span for pattern frames and Quiet
 * for silence. A device is opened by Create, Initialize and SetCooperativeLevel, in that order,
 * and then makes buffers that are locked, filled, unlocked and played. The last tests cover
 * refused buffer descriptions and failures at each opening step.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/Buffer.h"
#include "audio/Device.h"
#include "tests/audio/LoopbackTestUtil.h"

namespace {

using loopback::Join;
using loopback::Quiet;
using loopback::Span;

constexpr std::uint32_t Caps = audio::CapsStatic | audio::CapsCtrl3D | audio::CapsCtrlFrequency |
                               audio::CapsCtrlPan | audio::CapsCtrlVolume;

// Derives the dependent fields from the others: two channels of 16 bits give a block of 2 * 16 / 8
// = 4 bytes, and the byte rate is four times the frame rate. Tests that need a bad format change
// one field afterwards.
audio::WaveFormat Pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = audio::LoopbackRate) {
    audio::WaveFormat format;
    format.formatTag = audio::FormatPcm;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = rate * format.blockAlign;
    return format;
}

// Uses EXPECT because the ASSERT macros of gtest work only in functions returning void.
std::unique_ptr<audio::Device> OpenDevice() {
    std::unique_ptr<audio::Device> device;
    EXPECT_EQ(audio::Device::Create(device), audio::Ok);
    EXPECT_EQ(device->Initialize(nullptr), audio::Ok);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, audio::CoopNormal), audio::Ok);
    return device;
}

// A static buffer on a loopback device holding a pattern of Frames frames.
class LoopbackBuffer : public testing::Test {
protected:
    // At two channels of 16 bits this makes a buffer of 100 * 4 = 400 bytes, the size behind the
    // byte offsets used below.
    static constexpr int Frames = 100;

    void SetUp() override {
        device_ = OpenDevice();
        buffer_ = MakeBuffer(*device_, loopback::Pattern(Frames));
    }

    // The description counts bytes, two per sample. When the device refuses the buffer, the
    // expectation fails and the result is null and unfilled.
    static std::unique_ptr<audio::Buffer> MakeBuffer(audio::Device& device, const std::vector<std::int16_t>& samples,
                                                     std::uint16_t channels = 2, std::uint32_t caps = Caps) {
        audio::WaveFormat format = Pcm(channels, 16);
        audio::BufferDesc desc{caps, static_cast<std::uint32_t>(samples.size() * 2), &format};
        std::unique_ptr<audio::Buffer> buffer;
        EXPECT_EQ(device.CreateBuffer(desc, buffer), audio::Ok);
        if (buffer) Fill(*buffer, samples);
        return buffer;
    }

    static void Fill(audio::Buffer& buffer, const std::vector<std::int16_t>& samples) {
        void* region = nullptr;
        std::uint32_t bytes = 0;
        // A lock of the whole buffer from offset 0 cannot wrap, so no second region is asked for.
        ASSERT_EQ(buffer.Lock(0, buffer.Size(), &region, &bytes, nullptr, nullptr), audio::Ok);
        // Must hold before the copy, which writes that many bytes and reads as many from samples.
        ASSERT_EQ(bytes, samples.size() * 2);
        std::memcpy(region, samples.data(), bytes);
        ASSERT_EQ(buffer.Unlock(region, bytes, nullptr, 0), audio::Ok);
    }

    std::vector<int> Render(int frames) { return loopback::Render(*device_, frames); }

    std::uint32_t Status() {
        std::uint32_t status = 0;
        EXPECT_EQ(buffer_->GetStatus(&status), audio::Ok);
        return status;
    }

    // Declared first, so it exists before SetUp opens the device and is destroyed after the buffer
    // and the device.
    loopback::LoopbackChoice choice_;
    std::unique_ptr<audio::Device> device_;
    std::unique_ptr<audio::Buffer> buffer_;
};

TEST_F(LoopbackBuffer, PlaysItsSamplesOnceThenFallsSilent) {
    EXPECT_EQ(Render(10), Quiet(10));
    ASSERT_EQ(buffer_->Play(0, 0, 0), audio::Ok);
    EXPECT_EQ(Status(), audio::StatusPlaying);
    // The 100 frames end inside this request; the other 50 are silence, and the playing status
    // clears by itself.
    EXPECT_EQ(Render(150), Join({Span(0, Frames), Quiet(50)}));
    EXPECT_EQ(Status(), 0u);
    // A finished buffer plays again from its start.
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Render(20), Span(0, 20));
}

TEST_F(LoopbackBuffer, PlayWhilePlayingDoesNotRestart) {
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Render(30), Span(0, 30));
    // A second Play neither rewinds nor fails: the next 100 frames are the 70 left and 30 of
    // silence.
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Render(100), Join({Span(30, 70), Quiet(30)}));
}

TEST_F(LoopbackBuffer, StopKeepsThePosition) {
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Render(30), Span(0, 30));
    ASSERT_EQ(buffer_->Stop(), audio::Ok);
    EXPECT_EQ(Status(), 0u);
    std::uint32_t position = 0;
    ASSERT_EQ(buffer_->GetCurrentPosition(&position), audio::Ok);
    // The position is in bytes: 30 frames of 4 bytes are 120.
    EXPECT_EQ(position, 30u * 4);
    // Rendering while stopped does not move the position, so the next Play goes on at frame 30.
    EXPECT_EQ(Render(20), Quiet(20));
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Render(80), Join({Span(30, 70), Quiet(10)}));
}

TEST_F(LoopbackBuffer, LoopsAndTheLatestFlagsWin) {
    buffer_->Play(0, 0, audio::PlayLooping);
    EXPECT_EQ(Status(), audio::StatusPlaying | audio::StatusLooping);
    // Two whole passes and half of a third leave the position at frame 50.
    EXPECT_EQ(Render(250), Join({Span(0, Frames), Span(0, Frames), Span(0, 50)}));
    // Played again without the flag, the sound ends at the end of the pass it is in.
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Status(), audio::StatusPlaying);
    EXPECT_EQ(Render(100), Join({Span(50, 50), Quiet(50)}));
    // And looping can be switched on again while it plays once.
    buffer_->Play(0, 0, 0);
    // The pass before ended in silence, so this one starts at frame 0 and stops at 60; with
    // looping on, the next 60 are the last 40 and the first 20.
    EXPECT_EQ(Render(60), Span(0, 60));
    buffer_->Play(0, 0, audio::PlayLooping);
    EXPECT_EQ(Render(60), Join({Span(60, 40), Span(0, 20)}));
}

TEST_F(LoopbackBuffer, LostBufferRefusesUntilRestoredAndRefilled) {
    buffer_->Play(0, 0, 0);
    Render(10);
    // Ten frames were rendered first, so the loss hits a buffer in the middle of playing.
    buffer_->SimulateLoss();
    EXPECT_EQ(Status(), audio::StatusLost);
    EXPECT_EQ(Render(10), Quiet(10));
    EXPECT_EQ(buffer_->Play(0, 0, 0), audio::ErrBufferLost);
    void* region = nullptr;
    std::uint32_t bytes = 0;
    EXPECT_EQ(buffer_->Lock(0, buffer_->Size(), &region, &bytes, nullptr, nullptr), audio::ErrBufferLost);

    ASSERT_EQ(buffer_->Restore(), audio::Ok);
    // Restoring brings back neither the sound nor the playing state.
    EXPECT_EQ(Status(), 0u);
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Render(Frames), Quiet(Frames)) << "a restored buffer holds nothing until refilled";
    // The silent pass has run to its end, so the Play after this refill starts at frame 0.
    Fill(*buffer_, loopback::Pattern(Frames));
    buffer_->Play(0, 0, 0);
    EXPECT_EQ(Render(Frames), Span(0, Frames));
}

TEST_F(LoopbackBuffer, LockWrapsToTheStart) {
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
    // 360 + 80 passes the end at 400, so 40 bytes lie there and the other 40 at the start.
    ASSERT_EQ(buffer_->Lock(360, 80, &first, &firstBytes, &second, &secondBytes), audio::Ok);
    EXPECT_EQ(firstBytes, 40u);
    EXPECT_EQ(secondBytes, 40u);
    EXPECT_NE(second, nullptr);
    // The same range is refused when the caller leaves no place for the wrapped part.
    EXPECT_EQ(buffer_->Lock(360, 80, &first, &firstBytes, nullptr, nullptr), audio::ErrInvalidParam);
    EXPECT_EQ(buffer_->Lock(0, buffer_->Size() + 1, &first, &firstBytes, nullptr, nullptr), audio::ErrInvalidParam);
    // Returns 400 bytes from a pointer 360 bytes in, where 40 were lent.
    EXPECT_EQ(buffer_->Unlock(first, buffer_->Size(), nullptr, 0), audio::ErrInvalidParam);
}

TEST_F(LoopbackBuffer, MonoPlaysAtOneGainOnBothChannels) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 64; ++i) samples.push_back(static_cast<std::int16_t>((i + 1) * 100));
    auto mono = MakeBuffer(*device_, samples, 1);
    mono->Play(0, 0, 0);
    std::vector<float> out(2 * 64);
    device_->Render(out.data(), 64);
    // The gain is measured on the first frame instead of being fixed, then must hold for the other
    // 63. Output is in floats, so 32768 brings it back to the scale of the samples.
    const float gain = out[0] * 32768.0f / samples[0];
    // Without a lower bound, a silent output would give gain 0 and satisfy every comparison below.
    EXPECT_GT(gain, 0.1f);
    for (int i = 0; i < 64; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]);
        EXPECT_NEAR(out[2 * i] * 32768.0f, gain * samples[i], 0.01f);
    }
}

TEST_F(LoopbackBuffer, BuffersOfTwoDevicesEachPlayOnTheirOwn) {
    auto second = OpenDevice();
    auto other = MakeBuffer(*second, loopback::Pattern(Frames));
    buffer_->Play(0, 0, 0);
    // The playing buffer belongs to the first device, so the second one stays silent and does not
    // use up its frames.
    EXPECT_EQ(loopback::Render(*second, 10), Quiet(10));
    EXPECT_EQ(Render(10), Span(0, 10));
    other->Play(0, 0, 0);
    EXPECT_EQ(loopback::Render(*second, 10), Span(0, 10));
    // Goes on at frame 10: rendering the second device has not moved this buffer.
    EXPECT_EQ(Render(10), Span(10, 10));
}

TEST_F(LoopbackBuffer, HandsOut3DAndListenerHandlesByKind) {
    std::unique_ptr<audio::Buffer3D> buffer3D;
    ASSERT_EQ(buffer_->QueryBuffer3D(buffer3D), audio::Ok);
    EXPECT_EQ(buffer3D->GetBuffer(), buffer_.get());
    std::unique_ptr<audio::Listener> listener;
    // A listener comes only from a primary buffer, even when this one has 3D control.
    EXPECT_EQ(buffer_->QueryListener(listener), audio::ErrNoInterface);

    // Made without CapsCtrl3D, so it has no 3D handle to give.
    auto plain = MakeBuffer(*device_, loopback::Pattern(4), 2, audio::CapsStatic);
    EXPECT_EQ(plain->QueryBuffer3D(buffer3D), audio::ErrNoInterface);

    std::unique_ptr<audio::Buffer> primary;
    // A primary buffer is described without size or format; giving it a size is one of the refused
    // cases below.
    audio::BufferDesc desc{audio::CapsPrimary | audio::CapsCtrl3D, 0, nullptr};
    ASSERT_EQ(device_->CreateBuffer(desc, primary), audio::Ok);
    ASSERT_EQ(primary->QueryListener(listener), audio::Ok);
    EXPECT_EQ(listener->GetDevice(), device_.get());
    // The reverse of the ordinary buffer: 3D control gives the primary a listener but no 3D
    // handle.
    EXPECT_EQ(primary->QueryBuffer3D(buffer3D), audio::ErrNoInterface);
}

TEST(AudioDevice, RefusesBuffersItCannotMake) {
    loopback::LoopbackChoice choice;
    auto device = OpenDevice();
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint32_t bytes;
        audio::WaveFormat format;
        bool withFormat;
        audio::Result expected;
    };
    audio::WaveFormat adpcm = Pcm(1, 16);
    // The other fields stay those of valid 16-bit PCM, so the tag alone must cause the refusal.
    adpcm.formatTag = 2;
    audio::WaveFormat badAlign = Pcm(2, 16);
    // Two channels of 16 bits need 4.
    badAlign.blockAlign = 3;
    // The 120 bytes are whole blocks of both the 3-byte and the 6-byte format, so the size cannot
    // be what is refused there.
    const Case cases[] = {
        {"zero bytes", Caps, 0, Pcm(1, 16), true, audio::ErrInvalidParam},
        {"no format", Caps, 100, {}, false, audio::ErrInvalidParam},
        {"24-bit", Caps, 120, Pcm(1, 24), true, audio::ErrBadFormat},
        {"three channels", Caps, 120, Pcm(3, 16), true, audio::ErrBadFormat},
        {"compressed", Caps, 100, adpcm, true, audio::ErrBadFormat},
        {"block alignment", Caps, 100, badAlign, true, audio::ErrBadFormat},
        {"zero rate", Caps, 100, Pcm(1, 16, 0), true, audio::ErrBadFormat},
        {"primary with a size", audio::CapsPrimary, 100, {}, false, audio::ErrInvalidParam},
    };
    for (const Case& c : cases) {
        audio::BufferDesc desc{c.flags, c.bytes, c.withFormat ? &c.format : nullptr};
        std::unique_ptr<audio::Buffer> buffer;
        EXPECT_EQ(device->CreateBuffer(desc, buffer), c.expected) << c.what;
        // A refusal must also leave the caller's pointer empty.
        EXPECT_EQ(buffer, nullptr) << c.what;
    }
}

TEST(AudioDevice, OpeningStepsFailInOrder) {
    std::unique_ptr<audio::Device> device;
    {
        audio::DeviceChoice choice;
        choice.failCreate = -42;
        loopback::LoopbackChoice loop(choice);
        // The injected code comes back unchanged, so a caller can tell which step failed.
        EXPECT_EQ(audio::Device::Create(device), -42);
        EXPECT_EQ(device, nullptr);
    }
    {
        audio::DeviceChoice choice;
        choice.failCooperativeLevel = -43;
        loopback::LoopbackChoice loop(choice);
        ASSERT_EQ(audio::Device::Create(device), audio::Ok);
        audio::WaveFormat format = Pcm(1, 16);
        std::unique_ptr<audio::Buffer> buffer;
        // Before Initialize the order of the steps is checked first, so the injected -43 does not
        // show yet.
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, audio::CoopNormal), audio::ErrNotInitialized);
        EXPECT_EQ(device->CreateBuffer({Caps, 8, &format}, buffer), audio::ErrNotInitialized);
        ASSERT_EQ(device->Initialize(nullptr), audio::Ok);
        EXPECT_EQ(device->Initialize(nullptr), audio::ErrAlreadyInitialized);
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, audio::CoopNormal), -43);
        // A failed cooperative level does not close the device: buffers can still be made.
        EXPECT_EQ(device->CreateBuffer({Caps, 8, &format}, buffer), audio::Ok);
    }
    // A device that is not there does not open: the case of a machine without sound.
    audio::DeviceChoice missing;
    missing.deviceName = "no such sound device";
    audio::DeviceChoice previous = audio::ChooseDevice(missing);
    // Create does not look for the named device; its absence shows only in Initialize.
    ASSERT_EQ(audio::Device::Create(device), audio::Ok);
    EXPECT_EQ(device->Initialize(nullptr), audio::ErrNoDriver);
    // The choice holds for the whole process, so it is put back for the tests that follow.
    audio::ChooseDevice(previous);
}

}  // namespace
