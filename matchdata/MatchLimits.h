#pragma once

// The match store and the log players hold at most this many cycles; index = time - 1.
constexpr int kMaxCycles = 20000;

// Index of the cycle a show of server time t belongs to; -1 when the show starts the match
// over (time 0 or beyond the last cycle).
constexpr int CycleIndexOfTime(unsigned time) {
    return time == 0 || time > static_cast<unsigned>(kMaxCycles) ? -1 : static_cast<int>(time) - 1;
}
