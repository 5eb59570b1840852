/*
 * Turns the play-mode number of a cycle into its display name by table lookup, correcting the
 * stored number on the way.
 */
#include "matchdata/CycleState.h"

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
};

}  // namespace

const char* CCycleInfo::GetPlayModeName() {
    // Both tests are needed to keep the index inside the table: the readers store the mode byte as
    // signed, so 200 arrives as -56, while 36 to 127 stay positive.
    if (m_nPlayMode < 0 || m_nPlayMode >= kPlayModes) m_nPlayMode = 0;
    return kPlayModeNames[m_nPlayMode];
}
