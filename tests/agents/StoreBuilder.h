#pragma once
#include <initializer_list>

#include "matchdata/CLog3DManager.h"

// Fills a match store by hand: cycles 0..count-1, each with a play mode, the ball's field x
// and the players' state words.
class StoreBuilder {
public:
    explicit StoreBuilder(CLog3DManager& store) : store_(store) {}

    StoreBuilder& Cycles(int count, int playMode = 3) {
        for (int i = 0; i < count; ++i) {
            store_.EnsureCycle(i, 0);
            store_.GetCycleInfo(i)->m_nPlayMode = playMode;
        }
        store_.m_nCount = count;
        return *this;
    }
    StoreBuilder& Mode(int cycle, int playMode) {
        store_.GetCycleInfo(cycle)->m_nPlayMode = playMode;
        return *this;
    }
    StoreBuilder& Modes(int first, std::initializer_list<int> playModes) {
        for (int mode : playModes) Mode(first++, mode);
        return *this;
    }
    StoreBuilder& BallX(int cycle, float x) {
        store_.GetBallState(cycle)->m_FieldPos.x = x;
        return *this;
    }
    StoreBuilder& Kick(int cycle, int slot) {
        store_.GetPlayerState(slot, cycle)->m_nState |= 0x02;
        return *this;
    }

private:
    CLog3DManager& store_;
};
