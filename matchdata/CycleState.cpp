/*
 * Turns a play-mode number into text for display, from a fixed table where it has an entry and
 * otherwise as digits in a buffer the caller lends.
 */
#include "matchdata/CycleState.h"

#include <cstdio>

namespace {

// The soccer server's play modes, in its order.
const char* const kPlayModeNames[CCycleInfo::kPlayModes] = {
    "",
    "Before kick off",
    "Time over",
    "Playing on",
    "Kick off left",
    "Kick off right",
    "Kick in left",
    "Kick in right",
    "Free kick left",
    "Free kick right",
    "Corner kick left",
    "Corner kick right",
    "Goal kick left",
    "Goal kick right",
    "Goal left",
    "Goal right",
    "Drop_ball",
    "Offside left",
    "Offside right",
    "Penalty kick left",
    "Penalty kick right",
    "First half over",
    "Pause",
    "Human judge",
    "Foul charge left",
    "Foul charge right",
    "Foul push left",
    "Foul push right",
    "Foul multiple_attack left",
    "Foul multiple_attack right",
    "Foul ballout left",
    "Foul ballout right",
    "Back_pass left",
    "Back_pass right",
    "Free_kick_fault left",
    "Free_kick_fault right",
    "Catch fault left",
    "Catch fault right",
    "Indirect free kick left",
    "Indirect free kick right",
    "Penalty setup left",
    "Penalty setup right",
    "Penalty ready left",
    "Penalty ready right",
    "Penalty taken left",
    "Penalty taken right",
    "Penalty miss left",
    "Penalty miss right",
    "Penalty score left",
    "Penalty score right",
    "Illegal defense left",
    "Illegal defense right",
};

}  // namespace

// A name from the table lasts as long as the program, but a written number lasts only as long as
// the caller's buffer, so keep that buffer while the result is in use.
const char* CCycleInfo::PlayModeName(int mode, PlayModeNumber& number) {
    // The mode is the table index, so entries must keep their order; both ends are checked because
    // a stored mode can be negative.
    if (mode >= 0 && mode < kPlayModes) return kPlayModeNames[mode];
    // Mode 52 gives "52". The longest 32-bit value, -2147483648, takes 11 characters and the
    // terminator, which just fills the 12.
    std::snprintf(number, sizeof number, "%d", mode);
    return number;
}
