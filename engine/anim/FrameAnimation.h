#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Keyframes.h"
#include "engine/scene/Clump.h"
#include "engine/base/Chunk.h"

// The clump animations built from the keyframe animations on a clump's frames, and their
// keyframe chunk.
namespace engine {

class ClumpAnimation;
// Called when a clump animation runs out, with the time past its end (at most one duration).
using AnimEndHandler = Clump* (*)(Clump* clump, ClumpAnimation* animation, float overrun, void* data);

// One named animation of a clump: the frame animations of that name on its frames, played
// together. It points into the frames' animation lists, which must not change after it is
// built.
class ClumpAnimation {
public:
    struct Track {
        Frame* frame = nullptr;
        const FrameAnimation* keys = nullptr;
    };
    const std::string& GetName() const { return name_; }
    bool IsRunning() const { return running_; }
    float GetTime() const { return time_; }
    float GetDuration() const { return duration_; }
    int GetPriority() const { return priority_; }

private:
    friend class AnimationSet;
    std::string name_;
    std::vector<Track> tracks_;
    float duration_ = 0.0f;
    float time_ = 0.0f;
    int priority_ = 0;
    bool loop_ = false;
    bool running_ = false;
    bool ended_ = false;
    AnimEndHandler handler_ = nullptr;
    void* data_ = nullptr;
};

// The clump animations of one clump.
class AnimationSet : public ClumpPlugin {
public:
    // Builds the clump's animation of the name from its frames' animations of that name; it
    // stays idle. False (nothing done) when the clump has one of that name already.
    static bool Create(Clump& clump, const std::string& name, AnimEndHandler handler, void* data);
    // Starts an idle animation at the time and poses its frames: the clump, or null when
    // there is no idle animation of the name.
    static Clump* Start(Clump& clump, const std::string& name, bool loop, int priority, float startTime);
    static void Stop(Clump& clump, const std::string& name);
    // Moves every running animation on. One that passes its duration becomes idle and its end
    // handler runs; without a handler a looping one starts again. Where several animations
    // drive one frame, the one of highest priority poses it.
    static void Advance(Clump& clump, float seconds);
    static ClumpAnimation* Find(Clump& clump, const std::string& name);

private:
    static AnimationSet& Of(Clump& clump);
    void Pose();
    std::vector<std::unique_ptr<ClumpAnimation>> animations_;
};

namespace stream {
// The frame animation chunk of a frame's extension (ours):
//   u32 animation count, then per animation: u32 name length, the name's bytes (no NUL),
//   f32 duration, u32 key count, then per key f32 time, f32 rotation x, y, z, w,
//   f32 translation x, y, z.
constexpr std::uint32_t ChunkFrameAnimation = 0x7A6E0001;
// Takes the frame animation chunk out of the raw extension chunks; false when it is damaged
// (the animations read so far are kept): cut short, a duration that is negative or not finite,
// or key times that are not finite or not in order.
bool ReadFrameAnimations(std::vector<RawChunk>& extension, std::vector<FrameAnimation>& out);
RawChunk WriteFrameAnimations(const std::vector<FrameAnimation>& animations);
}  // namespace stream

}  // namespace engine
