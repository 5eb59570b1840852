#pragma once
#include <string>

#include <gtest/gtest.h>

#include "matchdata/CLog3DManager.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

// Reads a real server log from the fixtures into the store; false (and a test failure) when
// the fixture is missing.
inline bool LoadRealLog(CLog3DManager& store, const std::string& fixture) {
    auto ar = platform::Archive::Open(FixturePath(fixture), platform::Archive::Mode::Load);
    if (!ar) {
        ADD_FAILURE() << "missing fixture " << fixture;
        return false;
    }
    store.Serialize(*ar);
    return true;
}
