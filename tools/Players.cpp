/*
 * Builds a skinned player and its 25 animations from numbers alone, and writes it as two files
 * with their textures. BuildPlayer makes the frames from kBones, then a mesh of boxes with a skin
 * entry for each vertex, and last the animations, which need the frames in place. An animation
 * starts as a Motion, a function from seconds to a Pose of joint angles; Clips lists them, and
 * AddAnimations samples each into keys per frame. Frame numbers, material numbers and clip indices
 * tie separate tables together, so these must keep the same order.
 */
#include "tools/Players.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/FrameAnimation.h"
#include "engine/anim/Skin.h"
#include "tools/Mesh.h"
#include "tools/Models.h"
#include "tools/Picture.h"

namespace tools {
namespace {

constexpr float kPi = 3.14159265f;
// The sole's height relative to the root: an agent at 128.5 puts it at 121.3, the height of the
// grass.
constexpr float kSole = -7.2f;
constexpr float kLeg = 1.6f;  // thigh and shin alike, so a crouch keeps the feet under the hips

// Each frame's parent and its place in the parent at rest (+x is the player's left).
struct Bone {
    // Rows are indexed by frame number, and a parent stands before its children, because
    // BuildPlayer looks it up among the frames made so far. A parent of -1 ends the chain in
    // RestPosition.
    int parent;
    glm::vec3 offset;
};
constexpr Bone kBones[kPlayerFrames] = {
    {-1, {0, 0, 0}},         {kRoot, {0, kSole + 2 * kLeg, 0}}, {kPelvis, {0, 0.4f, 0}},
    {kChest, {0, 1.9f, 0}},  {kPelvis, {0.42f, 0, 0}},          {kThighL, {0, -kLeg, 0}},
    {kPelvis, {-0.42f, 0, 0}}, {kThighR, {0, -kLeg, 0}},        {kChest, {1.1f, 1.7f, 0}},
    {kUpperArmL, {0, -1.2f, 0}}, {kChest, {-1.1f, 1.7f, 0}},    {kUpperArmR, {0, -1.2f, 0}},
};

// Adds the offsets up to the root, which is right only while no joint is turned. For kForearmL the
// height is -4.0 + 0.4 + 1.7 - 1.2 = -3.1.
glm::vec3 RestPosition(int frame) {
    glm::vec3 p(0.0f);
    for (int f = frame; f >= 0; f = kBones[f].parent) p += kBones[f].offset;
    return p;
}

// The order is that of the texture names in BuildPlayer; a new material needs its place in both.
enum Material : int { kShirt, kShirtBack, kLegs, kSkin, kFace, kHair, kBoot };

// A box of the body bound to one frame. Its vertices at the joint end (top or bottom) are
// shared half and half with the joint's other frame, so the joints bend rather than break.
struct Part {
    glm::vec3 lo, hi;
    int frame;
    int joint = -1;
    bool jointAtTop = true;
    std::array<int, 6> materials;  // -z (back), +z (front), -x, +x, +y, -y
    float v0 = 0.0f, v1 = 1.0f;    // the band of the texture its sides use, top to bottom
};

void AddPart(Mesh& mesh, std::vector<engine::SkinVertex>& skin, const Part& part) {
    const glm::vec3 lo = part.lo, hi = part.hi;
    const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const auto along = [](float a, float from, float to) { return (a - from) / (to - from); };
    const auto v = [&](const glm::vec3& q) { return part.v0 + (part.v1 - part.v0) * along(q.y, hi.y, lo.y); };
    // Pictures on the back and the front read left to right as seen from behind and in front.
    const std::array<std::function<glm::vec2(const glm::vec3&)>, 6> uv = {
        [&](const glm::vec3& q) { return glm::vec2(along(q.x, hi.x, lo.x), v(q)); },
        [&](const glm::vec3& q) { return glm::vec2(along(q.x, lo.x, hi.x), v(q)); },
        [&](const glm::vec3& q) { return glm::vec2(along(q.z, lo.z, hi.z), v(q)); },
        [&](const glm::vec3& q) { return glm::vec2(along(q.z, hi.z, lo.z), v(q)); },
        [&](const glm::vec3& q) { return glm::vec2(along(q.x, lo.x, hi.x), along(q.z, lo.z, hi.z)); },
        [&](const glm::vec3& q) { return glm::vec2(along(q.x, lo.x, hi.x), along(q.z, lo.z, hi.z)); },
    };
    // Corner numbers for each face, in the same face order as part.materials and uv. Points 0 to 3
    // are the corners at lo.z, 4 to 7 those at hi.z.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    const std::size_t first = mesh.VertexCount();
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 &a = p[faces[f][0]], &b = p[faces[f][1]], &c = p[faces[f][2]], &d = p[faces[f][3]];
        mesh.Quad(a, b, c, d, uv[f](a), uv[f](b), uv[f](c), uv[f](d), part.materials[f]);
    }
    const std::size_t added = mesh.VertexCount() - first;
    for (std::size_t i = 0; i < added; ++i) {
        // Quad adds four vertices per face in corner order, so i / 4 is the face and i % 4 its
        // corner: vertex 9 is corner 1 of face 2, which is point 4.
        const glm::vec3& q = p[faces[i / 4][i % 4]];
        engine::SkinVertex s;
        s.frames[0] = static_cast<std::uint8_t>(part.frame);
        s.weights[0] = 1.0f;
        // The exact comparison holds because q.y is a copy of lo.y or hi.y. Each corner occurs in
        // three faces, and its copies all get the same weights, so the faces stay together when
        // the joint bends.
        if (part.joint >= 0 && q.y == (part.jointAtTop ? hi.y : lo.y)) {
            s.frames[1] = static_cast<std::uint8_t>(part.joint);
            s.weights = {0.5f, 0.5f, 0.0f, 0.0f};
        }
        skin.push_back(s);
    }
}

std::vector<Part> BodyParts() {
    const std::array<int, 6> shirt{kShirtBack, kShirt, kShirt, kShirt, kShirt, kShirt};
    const std::array<int, 6> legs{kLegs, kLegs, kLegs, kLegs, kLegs, kLegs};
    const std::array<int, 6> skin{kSkin, kSkin, kSkin, kSkin, kSkin, kSkin};
    const std::array<int, 6> sleeve{kShirt, kShirt, kShirt, kShirt, kShirt, kShirt};
    const std::array<int, 6> head{kHair, kFace, kSkin, kSkin, kHair, kSkin};
    const std::array<int, 6> boot{kBoot, kBoot, kBoot, kBoot, kBoot, kBoot};
    const float hip = kSole + 2 * kLeg, knee = kSole + kLeg;
    std::vector<Part> parts = {
        {{-0.8f, hip - 0.2f, -0.42f}, {0.8f, hip + 0.4f, 0.42f}, kPelvis, -1, true, legs, 0.0f, 0.1f},
        {{-0.85f, hip + 0.4f, -0.42f}, {0.85f, hip + 2.2f, 0.42f}, kChest, kPelvis, false, shirt},
        {{-0.18f, hip + 2.2f, -0.18f}, {0.18f, hip + 2.4f, 0.18f}, kHead, kChest, false, skin},
        {{-0.38f, hip + 2.4f, -0.4f}, {0.38f, hip + 3.45f, 0.4f}, kHead, -1, true, head},
    };
    for (const float side : {1.0f, -1.0f}) {
        const bool left = side > 0;
        const int thigh = left ? kThighL : kThighR, shin = left ? kShinL : kShinR;
        const int upper = left ? kUpperArmL : kUpperArmR, fore = left ? kForearmL : kForearmR;
        const float lx = 0.42f * side;
        // The thigh takes the upper half of the leg picture and the shin the lower, where
        // LegPicture paints the socks.
        parts.push_back({{lx - 0.33f, knee, -0.33f}, {lx + 0.33f, hip - 0.2f, 0.33f}, thigh, kPelvis, true, legs, 0.0f, 0.5f});
        parts.push_back({{lx - 0.27f, kSole + 0.35f, -0.27f}, {lx + 0.27f, knee, 0.27f}, shin, thigh, true, legs, 0.5f, 1.0f});
        parts.push_back({{lx - 0.3f, kSole, -0.35f}, {lx + 0.3f, kSole + 0.35f, 0.65f}, shin, -1, true, boot});
        const float ax = 1.1f * side, shoulder = RestPosition(upper).y, elbow = RestPosition(fore).y;
        parts.push_back({{ax - 0.22f, elbow, -0.24f}, {ax + 0.22f, shoulder + 0.2f, 0.24f}, upper, kChest, true, sleeve});
        parts.push_back({{ax - 0.18f, elbow - 1.05f, -0.2f}, {ax + 0.18f, elbow, 0.2f}, fore, upper, true, skin});
    }
    return parts;
}

// A body pose as joint angles in degrees (hips and shoulders forward, out to their side and
// turned; knees bent back; elbows bent forward) and the pelvis lifted from its rest place.
enum Joint : int {
    Lean, Twist, HeadYaw, HeadPitch, Roll,
    HipL, HipOutL, HipTurnL, KneeL, HipR, HipOutR, HipTurnR, KneeR,
    ShoulderL, ShoulderOutL, ElbowL, ShoulderR, ShoulderOutR, ElbowR,
    LiftX, LiftY, LiftZ, kJoints
};
using Pose = std::array<float, kJoints>;
using Motion = std::function<Pose(float seconds)>;

Pose Lerp(const Pose& a, const Pose& b, float f) {
    Pose p{};
    // Plain numbers with no wrapping at 360: halfway from 170 to -170 is 0, so poses to be joined
    // should give their angles on the same turn.
    for (int j = 0; j < kJoints; ++j) p[j] = a[j] + (b[j] - a[j]) * f;
    return p;
}

Pose Mirror(const Pose& a) {
    Pose p = a;
    const std::pair<int, int> pairs[] = {{HipL, HipR}, {HipOutL, HipOutR}, {HipTurnL, HipTurnR}, {KneeL, KneeR},
                                         {ShoulderL, ShoulderR}, {ShoulderOutL, ShoulderOutR}, {ElbowL, ElbowR}};
    // Outward angles count from the limb's own side, so swapping left and right is enough for
    // them. The values below have one sense for the whole body and change sign instead: a LiftX of
    // 2.5 becomes -2.5.
    for (const auto& [l, r] : pairs) std::swap(p[l], p[r]);
    for (const int j : {Twist, HeadYaw, Roll, LiftX}) p[j] = -p[j];
    return p;
}

Pose Standing() {
    Pose p{};
    p[ShoulderOutL] = p[ShoulderOutR] = 6;
    p[ElbowL] = p[ElbowR] = 10;
    p[KneeL] = p[KneeR] = 3;
    return p;
}

// Lowered by bending hips and knees by the angle and twice it: the feet stay under the hips.
Pose Crouched(float angle) {
    Pose p = Standing();
    p[HipL] = p[HipR] = angle;
    p[KneeL] = p[KneeR] = 2 * angle;
    // Thigh and shin both tilt by the angle, one forward and one back, so the leg's height is 2 *
    // kLeg * cos(angle). At 30 degrees the pelvis sinks by 3.2 * 0.134, about 0.43, which keeps
    // the feet at ground level.
    p[LiftY] = -2 * kLeg * (1.0f - std::cos(angle * kPi / 180.0f));
    p[Lean] = angle * 0.5f;
    return p;
}

struct Gait {
    float period, hip, knee, arm, elbow, lean, bounce;
    bool backwards = false;
};
constexpr Gait kStill{4.0f, 0, 0, 0, 10, 0, 0};
constexpr Gait kWalk{1.0f, 25, 35, 20, 15, 3, 0.08f};
constexpr Gait kRun{0.7f, 40, 70, 40, 80, 10, 0.2f};
constexpr Gait kSprint{0.5f, 55, 95, 60, 90, 18, 0.25f};

// One stride cycle: each thigh swings through its phase, its knee bent most as it passes
// forward; the arms swing against the legs; the body is highest over a straight leg.
Pose Stride(const Gait& g, float seconds) {
    // The phase, one full turn per period. Running it backwards reverses the order of the poses
    // and so the direction of the step.
    const float t = 2 * kPi * seconds / g.period * (g.backwards ? -1.0f : 1.0f);
    Pose p = Standing();
    p[HipL] = g.hip * std::sin(t);
    p[HipR] = -g.hip * std::sin(t);
    // The knees work in opposite phase: at t = 0 the left thigh passes the vertical on its way
    // forward with its knee bent most, 73 degrees for kRun, while the right knee is at 3.
    p[KneeL] = 3 + g.knee * (0.5f + 0.5f * std::cos(t));
    p[KneeR] = 3 + g.knee * (0.5f - 0.5f * std::cos(t));
    p[ShoulderL] = -g.arm * std::sin(t);
    p[ShoulderR] = g.arm * std::sin(t);
    p[ElbowL] = p[ElbowR] = g.elbow;
    p[Lean] = g.lean + 1.0f * std::sin(2 * kPi * seconds / kStill.period);
    p[Twist] = 0.15f * g.arm * std::sin(t);
    // Rises and falls twice per stride but never goes above the standing height: for kRun it moves
    // between 0, with the thighs together, and -0.4, with them furthest apart.
    p[LiftY] = g.bounce * std::cos(2 * t) - g.bounce;
    return p;
}

Motion Cycle(const Gait& g) {
    return [g](float s) { return Stride(g, s); };
}

// From one motion into another over the duration.
Motion Blend(Motion from, Motion to, float duration) {
    // Both motions run on the same clock from zero, and the clamp holds the target after the end.
    // The duration must be above zero.
    return [=](float s) { return Lerp(from(s), to(s), std::clamp(s / duration, 0.0f, 1.0f)); };
}

// Poses held at their times, and moved between in straight lines.
Motion Keyed(std::vector<std::pair<float, Pose>> keys) {
    return [keys = std::move(keys)](float s) {
        // The list must hold at least one key, and the times must not fall from one key to the
        // next.
        if (s <= keys.front().first) return keys.front().second;
        // When key i is reached, s lies beyond key i - 1, so the span divided by below is never
        // zero. Two keys with the same time therefore make a jump.
        for (std::size_t i = 1; i < keys.size(); ++i)
            if (s <= keys[i].first)
                return Lerp(keys[i - 1].second, keys[i].second,
                            (s - keys[i - 1].first) / (keys[i].first - keys[i - 1].first));
        return keys.back().second;
    };
}

// The right foot's instep kick: wind up, strike, follow through, in the time given.
Motion Kick(float start, float length, const Pose& from) {
    Pose back = Standing(), strike = Standing();
    back[HipR] = -40, back[KneeR] = 95, back[Lean] = -4, back[ShoulderOutL] = 40, back[ShoulderR] = -25;
    strike[HipR] = 55, strike[KneeR] = 15, strike[Lean] = -8, strike[ShoulderOutL] = 45, strike[ShoulderR] = 20;
    strike[KneeL] = 15;
    Pose through = strike;
    through[HipR] = 75, through[KneeR] = 5, through[Lean] = -10;
    // A kick of 0.2 s from 0 has its keys at 0, 0.07, 0.13 and 0.2. The first pose is the
    // caller's, so a kick can begin out of a moving stride.
    return Keyed({{start, from},
                  {start + 0.35f * length, back},
                  {start + 0.65f * length, strike},
                  {start + length, through}});
}

// The right foot's inside kick: the leg turned out, swung across in front of the body.
Motion SideKick() {
    Pose back = Standing(), strike = Standing();
    back[HipR] = -15, back[HipOutR] = 35, back[HipTurnR] = -50, back[KneeR] = 40, back[ShoulderOutL] = 35;
    back[Twist] = -20;
    strike[HipR] = 35, strike[HipOutR] = -10, strike[HipTurnR] = -60, strike[KneeR] = 12, strike[ShoulderOutL] = 40;
    strike[Twist] = 15;
    return Keyed({{0.0f, Standing()}, {0.08f, back}, {0.15f, strike}, {0.2f, strike}});
}

// The first part of a stride, then a kick.
Motion KickInStride(const Gait& g, float length) {
    // The kick starts from the pose the stride has at the split, so there is no jump between them.
    // In a clip of 0.766 s the split is at 0.383 and the strike comes at about 0.63.
    const float split = length * 0.5f;
    Motion kick = Kick(split, length - split, Stride(g, split));
    return [g, split, kick](float s) { return s < split ? Stride(g, s) : kick(s); };
}

Pose Ready() {
    Pose p = Crouched(30);
    p[ShoulderL] = p[ShoulderR] = 40;
    p[ShoulderOutL] = p[ShoulderOutR] = 25;
    p[ElbowL] = p[ElbowR] = 30;
    return p;
}

// The keeper's stance near the ball: crouched, swaying from foot to foot.
Motion Readiness() {
    return [](float s) {
        Pose p = Ready();
        p[LiftX] = 0.12f * std::sin(2 * kPi * s);
        p[Roll] = 2.0f * std::sin(2 * kPi * s);
        return p;
    };
}

Motion Celebration() {
    return [](float s) {
        Pose p = Standing();
        p[ShoulderOutL] = p[ShoulderOutR] = 160;
        p[ElbowL] = p[ElbowR] = 20;
        // Only the positive half of the wave leaves the ground: 0.58 s in the air, up to 1.2 units
        // high, then as long standing.
        const float jump = std::sin(2 * kPi * s / 1.16f);
        p[LiftY] = jump > 0 ? 1.2f * jump : 0.0f;
        p[KneeL] = p[KneeR] = jump > 0 ? 25 * jump : 0.0f;
        p[HipL] = p[HipR] = p[KneeL] * 0.5f;
        return p;
    };
}

Motion LookingAround() {
    return [](float s) {
        Pose p = Standing();
        // The periods used here divide the clip's 12.9 s into 2, 3 and 4 whole swings, so it ends
        // in the pose it started from.
        p[HeadYaw] = 40 * std::sin(2 * kPi * s / 6.45f);
        p[HeadPitch] = 5 * std::sin(2 * kPi * s / 4.3f);
        p[Roll] = 2 * std::sin(2 * kPi * s / 3.225f);
        p[LiftX] = -0.1f * std::sin(2 * kPi * s / 3.225f);
        return p;
    };
}

// Arm circles, then side bends.
Motion WarmingUp() {
    return [](float s) {
        Pose p = Standing();
        // Three arm circles of 1.65 s fill the first 4.95 s, and two bends of 2.475 s fill the
        // other half of the 9.9 s clip.
        if (s < 4.95f) {
            const float turn = 360.0f * s / 1.65f;
            p[ShoulderL] = p[ShoulderR] = turn;
            p[ShoulderOutL] = p[ShoulderOutR] = 10;
        } else {
            const float bend = 20 * std::sin(2 * kPi * (s - 4.95f) / 2.475f);
            p[Roll] = bend;
            p[ShoulderOutL] = 150 - bend;
            p[ShoulderOutR] = 150 + bend;
        }
        return p;
    };
}

// The keeper's dive to the left: crouch, fly out flat, lie, stand up again.
Motion Dive() {
    Pose set = Crouched(35), flight = Standing();
    flight[Roll] = -80, flight[LiftX] = 2.5f, flight[LiftY] = -1.5f, flight[ShoulderOutL] = 170, flight[ShoulderOutR] = 150;
    flight[HipOutR] = 20;
    Pose down = flight;
    // The pelvis comes down to -4.0 - 2.7 = -6.7, half a unit above the sole's height. This pose
    // is keyed twice, so the body lies still from 1.5 to 2.4 s.
    down[LiftY] = -2.7f, down[LiftX] = 3.2f;
    return Keyed({{0.0f, Standing()}, {0.6f, set}, {1.2f, flight}, {1.5f, down}, {2.4f, down},
                  {3.0f, Crouched(40)}, {3.333f, Standing()}});
}

Motion Header() {
    Pose set = Crouched(35), up = Standing();
    up[LiftY] = 1.5f, up[HeadPitch] = -25, up[ShoulderOutL] = up[ShoulderOutR] = 50, up[KneeL] = up[KneeR] = 20;
    Pose nod = up;
    nod[LiftY] = 1.4f, nod[HeadPitch] = 30, nod[Lean] = 10;
    return Keyed({{0.0f, Standing()}, {0.7f, set}, {1.2f, up}, {1.5f, nod}, {2.0f, Standing()}, {2.3f, Crouched(20)},
                  {3.333f, Standing()}});
}

struct Clip {
    float duration;  // seconds
    int keysPerSecond;
    Motion motion;
};

// By animation index, named by kPlayerAnimations. Cycles run for ten seconds, so that a looping body sequence, which
// plays its animation on from pass to pass, rarely runs into the next one.
std::array<Clip, 25> Clips() {
    const Motion still = Cycle(kStill), walk = Cycle(kWalk), run = Cycle(kRun), sprint = Cycle(kSprint);
    Gait back = kWalk;
    back.backwards = true;
    // The position here is the animation's index, so an entry added or moved needs the same change
    // in kPlayerAnimations.
    return {{
        {4.0f, 4, still},
        {0.266f, 30, Blend(still, sprint, 0.266f)},
        {0.266f, 30, Blend(still, run, 0.266f)},
        {0.766f, 24, Blend(run, sprint, 0.766f)},
        {0.266f, 30, Blend(run, still, 0.266f)},
        {10.0f, 18, run},
        {0.766f, 24, Blend(sprint, run, 0.766f)},
        {0.266f, 30, Blend(sprint, still, 0.266f)},
        {10.0f, 24, sprint},
        {0.766f, 30, KickInStride(kSprint, 0.766f)},
        {10.0f, 8, Readiness()},
        {6.966f, 12, Celebration()},
        {12.9f, 4, LookingAround()},
        {9.9f, 10, WarmingUp()},
        {3.333f, 15, Dive()},
        {3.333f, 15, [d = Dive()](float s) { return Mirror(d(s)); }},
        {3.333f, 15, Header()},
        {10.0f, 12, walk},
        {10.0f, 12, walk},
        {10.0f, 12, Cycle(back)},
        {0.5f, 20, Blend(still, Readiness(), 0.5f)},
        {0.5f, 20, Blend(Readiness(), still, 0.5f)},
        {0.2f, 50, SideKick()},
        {0.2f, 50, Kick(0.0f, 0.2f, Standing())},
        {0.766f, 30, KickInStride(kRun, 0.766f)},
    }};
}

glm::quat Turn(float degrees, const glm::vec3& axis) { return glm::angleAxis(degrees * kPi / 180.0f, axis); }

// Hanging limbs swing forward about -x; out to the left about +z, to the right about -z.
glm::quat Limb(float forward, float out, float turn, float side) {
    // Applied from right to left: the limb turns about its own length, swings forward, then goes
    // out. side mirrors the outward and turning angles, so 35 out sends a left limb towards +x and
    // a right one towards -x.
    return Turn(out * side, {0, 0, 1}) * Turn(-forward, {1, 0, 0}) * Turn(turn * side, {0, 1, 0});
}

std::array<glm::quat, kPlayerFrames> Rotations(const Pose& p) {
    std::array<glm::quat, kPlayerFrames> r;
    r.fill(glm::quat(1, 0, 0, 0));
    // Roll tilts the whole body, as the other frames below the root hang from the pelvis; twist
    // and lean move the chest with head and arms and leave the legs alone.
    r[kPelvis] = Turn(-p[Roll], {0, 0, 1});
    r[kChest] = Turn(p[Twist], {0, 1, 0}) * Turn(p[Lean], {1, 0, 0});
    r[kHead] = Turn(p[HeadYaw], {0, 1, 0}) * Turn(p[HeadPitch], {1, 0, 0});
    r[kThighL] = Limb(p[HipL], p[HipOutL], p[HipTurnL], 1);
    r[kThighR] = Limb(p[HipR], p[HipOutR], p[HipTurnR], -1);
    r[kShinL] = Turn(p[KneeL], {1, 0, 0});
    r[kShinR] = Turn(p[KneeR], {1, 0, 0});
    r[kUpperArmL] = Limb(p[ShoulderL], p[ShoulderOutL], 0, 1);
    r[kUpperArmR] = Limb(p[ShoulderR], p[ShoulderOutR], 0, -1);
    r[kForearmL] = Turn(-p[ElbowL], {1, 0, 0});
    r[kForearmR] = Turn(-p[ElbowR], {1, 0, 0});
    return r;
}

void AddAnimations(engine::Clump& clump) {
    const auto& frames = clump.Frames();
    const std::array<Clip, 25> clips = Clips();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& clip = clips[i];
        // The root's track stays empty and is not attached below, so the root's matrix is left for
        // placing the player.
        std::vector<engine::FrameAnimation> tracks(kPlayerFrames);
        for (int f = kPelvis; f < kPlayerFrames; ++f) {
            tracks[f].name = kPlayerAnimations[i];
            tracks[f].duration = clip.duration;
        }
        // Both ends get a key, so there is one more key than intervals: 0.266 s at 30 a second
        // gives 8 intervals and 9 keys. The minimum of 2 keeps the division by keys - 1 valid.
        const int keys = std::max(2, static_cast<int>(std::ceil(clip.duration * clip.keysPerSecond)) + 1);
        for (int k = 0; k < keys; ++k) {
            const float t = clip.duration * k / (keys - 1);
            const Pose pose = clip.motion(t);
            const auto rotations = Rotations(pose);
            for (int f = kPelvis; f < kPlayerFrames; ++f) {
                engine::AnimKey key;
                key.time = t;
                key.rotation = rotations[f];
                // A key holds the full offset from the parent, not a change to it. Only the pelvis
                // adds the lift, and it carries the body along.
                key.translation = kBones[f].offset;
                if (f == kPelvis) key.translation += glm::vec3(pose[LiftX], pose[LiftY], pose[LiftZ]);
                tracks[f].keys.push_back(key);
            }
        }
        // Relies on the clump listing its frames in kBones order, the order in which BuildPlayer
        // adds them. Clips are appended by index, so an animation has the same place in each of
        // these frames.
        for (int f = kPelvis; f < kPlayerFrames; ++f) frames[f]->animations.push_back(std::move(tracks[f]));
    }
}

Picture ShirtPicture(Colour colour, int number) {
    Picture p = NoisePicture(64, 64, colour, 6, 21);
    for (int x = 0; x < 64; ++x) p.Set(x, 2, {colour.r / 2, colour.g / 2, colour.b / 2});
    // A number of 0 leaves the shirt plain, as the fronts and the unnumbered backs need.
    if (number > 0) {
        const std::string text = std::to_string(number);
        p.DrawText(text, (64 - Picture::TextWidth(text, 4)) / 2 + 2, 16, 4, {250, 250, 250});
    }
    return p;
}

// Shorts in the top tenth and half, socks below: the pelvis, thighs and shins take their bands.
Picture LegPicture(Colour shorts, Colour socks) {
    Picture p = NoisePicture(32, 64, shorts, 5, 22);
    p.FillRect(0, 32, 32, 32, socks);
    p.FillRect(0, 34, 32, 3, {shorts.r / 2 + 60, shorts.g / 2 + 60, shorts.b / 2 + 60});
    return p;
}

Picture FacePicture() {
    Picture p = NoisePicture(32, 32, {225, 180, 145}, 4, 23);
    p.FillRect(0, 0, 32, 6, {60, 40, 25});
    p.FillRect(8, 11, 5, 4, {40, 30, 30});
    p.FillRect(19, 11, 5, 4, {40, 30, 30});
    p.FillRect(11, 22, 10, 2, {150, 70, 70});
    return p;
}

// Team A plays on the left and wears the blue the heads-up display writes its name in; team B
// wears the display's orange.
constexpr Colour kShirtA{0x29, 0x81, 0xFF}, kShirtB{0xFF, 0xAD, 0x3E};

std::vector<std::pair<std::string, std::function<Picture()>>> PlayerTextures() {
    // BuildPlayer names only team A's plain kit; team B's kit and the numbered backs are written
    // beside it under names the clump does not use.
    std::vector<std::pair<std::string, std::function<Picture()>>> t = {
        {"shirt1a", [] { return ShirtPicture(kShirtA, 0); }},
        {"shirt1b", [] { return ShirtPicture(kShirtA, 0); }},
        {"leg1a", [] { return LegPicture({245, 245, 245}, kShirtA); }},
        {"shirt2a", [] { return ShirtPicture(kShirtB, 0); }},
        {"shirt2b", [] { return ShirtPicture(kShirtB, 0); }},
        {"leg2a", [] { return LegPicture({35, 30, 30}, kShirtB); }},
        {"skin", [] { return NoisePicture(16, 16, {225, 180, 145}, 4, 24); }},
        {"face", FacePicture},
        {"hair", [] { return NoisePicture(16, 16, {60, 40, 25}, 8, 25); }},
        {"boot", [] { return NoisePicture(16, 16, {25, 25, 25}, 4, 26); }},
    };
    for (int n = 1; n <= 11; ++n) {
        char a[16], b[16];
        std::snprintf(a, sizeof a, "shirt1b%02i", n);
        std::snprintf(b, sizeof b, "shirt2b%02i", n);
        t.push_back({a, [n] { return ShirtPicture(kShirtA, n); }});
        t.push_back({b, [n] { return ShirtPicture(kShirtB, n); }});
    }
    return t;
}

}  // namespace

const char* const kPlayerAnimations[25] = {
    "stand",     "stand_to_sprint", "stand_to_run", "run_to_sprint", "run_to_stand",   "run",
    "sprint_to_run", "sprint_to_stand", "sprint", "sprint_kick",   "keeper_ready",   "celebrate",
    "look_around", "warm_up",        "dive_left",    "dive_right",    "header",         "walk",
    "walk_on",   "walk_back",       "stand_to_ready", "ready_to_stand", "side_kick",    "kick",
    "run_kick",
};

std::unique_ptr<engine::Clump> BuildPlayer() {
    auto clump = engine::Clump::Create();
    // The position in this list is the frame number, which is how a parent is found.
    std::vector<engine::Frame*> frames = {clump->GetFrame()};
    for (int f = kPelvis; f < kPlayerFrames; ++f) {
        engine::Frame* frame = clump->AddFrame(frames[static_cast<std::size_t>(kBones[f].parent)]);
        frame->GetMatrix()[3] = glm::vec4(kBones[f].offset, 1.0f);
        frames.push_back(frame);
    }
    Mesh mesh;
    std::vector<engine::SkinVertex> skin;
    // The boxes are placed in the root's space at rest, so they and kBones must describe the same
    // posture.
    for (const Part& part : BodyParts()) AddPart(mesh, skin, part);
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const char* name : {"shirt1a", "shirt1b", "leg1a", "skin", "face", "hair", "boot"})
        materials.push_back(TexturedMaterial(name));
    auto geometry = mesh.ToGeometry(engine::GeoLight, std::move(materials));
    geometry->skin = std::make_unique<engine::Skin>();
    geometry->skin->vertices = std::move(skin);
    clump->AddAtomic(clump->GetFrame(), std::move(geometry));
    AddAnimations(*clump);
    return clump;
}

bool WritePlayers(const std::string& folder) {
    // Both files hold the same model and the same pictures and differ only in name.
    for (const char* file : {"PlayerA.DFF", "PlayerB.DFF"})
        if (!WriteModelFile(folder, {file, BuildPlayer, PlayerTextures()})) return false;
    return true;
}

}  // namespace tools
