/*
 * Reads and writes the fixed-width team name, which has no terminating NUL when it fills all 16
 * bytes.
 */
#include "matchdata/DisplayRecords.h"

#include <cstring>

std::string TeamNameOf(const ShowTeam& team) { return TextOf(team.name, sizeof(team.name)); }

void SetTeamNameField(ShowTeam& team, const std::string& name) {
    std::memset(team.name, 0, sizeof(team.name));
    std::memcpy(team.name, name.data(), name.size() < sizeof(team.name) ? name.size() : sizeof(team.name));
}
