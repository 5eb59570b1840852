#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "LogBuilder.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/Archive.h"
#include "platform/Sanitizers.h"
#include "support/MessageBoxRecorder.h"

namespace {

// What the child that opened the log saw.
struct Outcome {
    int count = -1;
    int boxes = 0;
    char text[96] = {};
};

std::size_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

// A version-3 log of the store's longest match opened with the address space limited to far
// less than its records need: the cycles read before memory ran out stay, and one box says so.
TEST(ShortOfMemory, ALongLogKeepsTheCyclesReadAndSaysSo) {
    if (platform::kAddressSanitizer || platform::kThreadSanitizer) {
        GTEST_SKIP() << "a sanitizer's runtime cannot run in a limited address space";
    }
    logbuilder::LogWriter w;
    w.UlgHeader(3);
    for (unsigned t = 1; t <= kMaxCycles; ++t) w.V3Show(logbuilder::V3Show(t));
    const auto ar = platform::Archive::FromMemory(w.bytes(), "long.rcg");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        Outcome outcome;
        {
            MessageBoxRecorder boxes;
            CLog3DManager store(nullptr);
            // Room for about a quarter of the records beyond what the process already maps.
            const rlim_t limit = AddressSpaceBytes() + kMaxCycles * sizeof(CycleRecordV2) / 4;
            const rlimit as{limit, limit};
            if (::setrlimit(RLIMIT_AS, &as) == 0) store.Serialize(*ar);
            outcome.count = store.m_nCount;
            outcome.boxes = static_cast<int>(boxes.count());
            if (!boxes.boxes().empty()) std::snprintf(outcome.text, sizeof outcome.text, "%s", boxes.boxes()[0].text.c_str());
        }
        const bool written = ::write(fds[1], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    Outcome outcome;
    const bool read = ::read(fds[0], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(outcome.count, 1000);
    EXPECT_LT(outcome.count, kMaxCycles);
    EXPECT_EQ(outcome.boxes, 1);
    EXPECT_STREQ(outcome.text, "Not enough memory to load complete logfile\n");
}
