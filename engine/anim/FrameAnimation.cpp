/*
 * Plays named keyframe animations on a clump's frames, and reads and writes their keys as a chunk.
 * Create gathers the frames' key lists of one name into the tracks of a ClumpAnimation, which
 * stays idle until Start. Advance then moves the clocks, has Pose write the matrices into the
 * frames, and only after that deals with the animations that ran out. The AnimationSet shared by
 * these calls hangs on the clump and is made by the first Create.
 */
#include "engine/anim/FrameAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Chunk.h"

namespace engine {

namespace {

// The clump's animation set, null before its first animation is made.
AnimationSet* SetOf(const Clump& clump) { return static_cast<AnimationSet*>(clump.animations.get()); }

}  // namespace

// Only Create comes through here, so looking up, stopping or advancing on a clump without
// animations does not give it a set.
AnimationSet& AnimationSet::Of(Clump& clump) {
    if (!clump.animations) clump.animations = std::make_unique<AnimationSet>();
    return *SetOf(clump);
}

ClumpAnimation* AnimationSet::Find(Clump& clump, const std::string& name) {
    if (!clump.animations) return nullptr;
    for (auto& a : SetOf(clump)->animations_)
        if (a->name_ == name) return a.get();
    return nullptr;
}

bool AnimationSet::Create(Clump& clump, const std::string& name, AnimEndHandler handler, void* data) {
    if (Find(clump, name)) return false;
    auto animation = std::make_unique<ClumpAnimation>();
    animation->name_ = name;
    animation->handler_ = handler;
    animation->data_ = data;
    for (const auto& frame : clump.Frames()) {
        for (const FrameAnimation& keys : frame->animations) {
            if (keys.name != name) continue;
            // Holds the address of an element inside the frame's own vector; adding to that vector
            // later could move the elements and leave the track dangling.
            animation->tracks_.push_back({frame.get(), &keys});
            // The longest track decides: tracks of 1 and 2.5 seconds give 2.5, and the shorter one
            // holds its last key meanwhile. If no frame has the name, the animation is still made,
            // with no tracks and duration 0.
            animation->duration_ = std::max(animation->duration_, keys.duration);
        }
    }
    Of(clump).animations_.push_back(std::move(animation));
    return true;
}

Clump* AnimationSet::Start(Clump& clump, const std::string& name, bool loop, int priority, float startTime) {
    ClumpAnimation* a = Find(clump, name);
    // A running animation is not restarted; it has to run out or be stopped first.
    if (!a || a->running_) return nullptr;
    a->running_ = true;
    // If a handler starts an animation that ran out in the same Advance and has not had its turn,
    // this drops that pending end.
    a->ended_ = false;
    a->loop_ = loop;
    a->priority_ = priority;
    a->time_ = startTime;
    // Poses all running animations, not just this one, as its priority may change which of them
    // drives a shared frame.
    SetOf(clump)->Pose();
    return &clump;
}

void AnimationSet::Stop(Clump& clump, const std::string& name) {
    // The frames keep the matrices they have, and the end handler is not called from here.
    if (ClumpAnimation* a = Find(clump, name)) a->running_ = false;
}

void AnimationSet::Pose() {
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        const ClumpAnimation& a = *animations_[i];
        if (!a.running_) continue;
        for (const ClumpAnimation::Track& track : a.tracks_) {
            // The highest priority poses the frame; between equals, the one created first.
            bool outranked = false;
            for (std::size_t j = 0; j < animations_.size() && !outranked; ++j) {
                const ClumpAnimation& other = *animations_[j];
                // Example: animations 0 and 1 share a frame at priority 5. For i = 1, j = 0 counts
                // and outranks it; for i = 0, j = 1 is skipped, so animation 0 poses the frame.
                if (j == i || !other.running_ || other.priority_ < a.priority_ ||
                    (other.priority_ == a.priority_ && j > i))
                    continue;
                for (const ClumpAnimation::Track& t : other.tracks_)
                    if (t.frame == track.frame) outranked = true;
            }
            if (!outranked) track.frame->GetMatrix() = track.keys->Pose(a.time_);
        }
    }
}

void AnimationSet::Advance(Clump& clump, float seconds) {
    if (!clump.animations) return;
    AnimationSet& set = *SetOf(clump);
    for (const auto& a : set.animations_) {
        if (!a->running_) continue;
        a->time_ += seconds;
        // Reaching the duration exactly is not the end: with duration 2, time 2 still runs and
        // poses the last moment, and a further step of 0.5 ends it with an overrun of 0.5.
        if (a->time_ > a->duration_) {
            a->running_ = false;
            a->ended_ = true;
        }
    }
    // Comes before the handlers, so they find the frames posed for this step. Animations that just
    // ended are already idle and left out.
    set.Pose();
    // Animations are never removed, so indices stay valid while handlers start others.
    for (std::size_t i = 0; i < set.animations_.size(); ++i) {
        ClumpAnimation* a = set.animations_[i].get();
        if (!a->ended_) continue;
        // Cleared before the handler runs, so a handler that calls Advance itself does not meet
        // the same end twice.
        a->ended_ = false;
        // Whole durations off, at most one left; by division, since a tiny duration would take
        // forever to subtract.
        float overrun = a->time_ - a->duration_;
        if (a->duration_ > 0.0f && overrun > a->duration_) {
            // With duration 2, an overrun of 5 becomes 1. An overrun of 4 gives 0 and is set to 2,
            // matching an overrun of exactly one duration, which is passed on as it is.
            overrun = std::fmod(overrun, a->duration_);
            if (overrun == 0.0f) overrun = a->duration_;
        }
        if (a->handler_)
            a->handler_(&clump, a, overrun, a->data_);
        else if (a->loop_)
            Start(clump, a->name_, true, a->priority_, overrun);
    }
}

namespace stream {

bool ReadFrameAnimations(std::vector<RawChunk>& extension, std::vector<FrameAnimation>& out) {
    const auto it = std::find_if(extension.begin(), extension.end(),
                                 [](const RawChunk& c) { return c.type == ChunkFrameAnimation; });
    // Having no such chunk is not damage, and out stays as it was.
    if (it == extension.end()) return true;
    // Moved out before the erase because the reader below points into these bytes. The chunk
    // leaves the extension even if it turns out damaged.
    const RawChunk chunk = std::move(*it);
    extension.erase(it);
    ByteReader r(chunk.data.data(), chunk.data.size());
    const std::uint32_t count = r.u32();
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        FrameAnimation a;
        const std::uint32_t nameLength = r.u32();
        // Checked before the resize, so a damaged length cannot ask for a huge string.
        if (nameLength > r.remaining()) return false;
        a.name.resize(nameLength);
        r.bytes(a.name.data(), nameLength);
        a.duration = r.f32();
        const std::uint32_t keys = r.u32();
        // A key takes 8 floats of 4 bytes, so 100 bytes left allow at most 3 keys.
        if (!r.ok() || !std::isfinite(a.duration) || a.duration < 0.0f || keys > r.remaining() / 32) return false;
        a.keys.resize(keys);
        for (AnimKey& k : a.keys) {
            float v[8];
            r.floats(v, 8);
            k.time = v[0];
            k.rotation.x = v[1];
            k.rotation.y = v[2];
            k.rotation.z = v[3];
            k.rotation.w = v[4];
            k.translation = {v[5], v[6], v[7]};
        }
        // Keys out of time order, or at no time, would make the pose search undefined.
        if (!std::all_of(a.keys.begin(), a.keys.end(), [](const AnimKey& k) { return std::isfinite(k.time); }) ||
            !std::is_sorted(a.keys.begin(), a.keys.end(),
                            [](const AnimKey& x, const AnimKey& y) { return x.time < y.time; }))
            return false;
        if (r.ok()) out.push_back(std::move(a));
    }
    return r.ok();
}

// Must keep the field order of ReadFrameAnimations. The chunk header is not part of the data;
// ByteWriter::raw adds it.
RawChunk WriteFrameAnimations(const std::vector<FrameAnimation>& animations) {
    ByteWriter w;
    w.u32(static_cast<std::uint32_t>(animations.size()));
    for (const FrameAnimation& a : animations) {
        w.u32(static_cast<std::uint32_t>(a.name.size()));
        w.bytes(a.name.data(), a.name.size());
        w.f32(a.duration);
        w.u32(static_cast<std::uint32_t>(a.keys.size()));
        for (const AnimKey& k : a.keys) {
            w.f32(k.time);
            w.f32(k.rotation.x);
            w.f32(k.rotation.y);
            w.f32(k.rotation.z);
            w.f32(k.rotation.w);
            w.f32(k.translation.x);
            w.f32(k.translation.y);
            w.f32(k.translation.z);
        }
    }
    return RawChunk{ChunkFrameAnimation, std::move(w.data)};
}

}  // namespace stream
}  // namespace engine
