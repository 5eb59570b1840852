#pragma once

#include "matchdata/CLog3DManager.h"

// The play mode of the store's current cycle; a cycle without an info record counts as
// "Before kick off" at cycle 0 and "Playing on" anywhere else.
inline int CursorPlayMode(CLog3DManager& store) {
    const int cycle = store.m_nCursor;
    if (const CCycleInfo* info = store.GetCycleInfo(cycle)) return info->m_nPlayMode;
    return cycle == 0 ? 1 : 3;
}
