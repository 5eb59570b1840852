#include <gtest/gtest.h>

#include <cstdio>

#include "platform/MessageBox.h"

// Message boxes nobody expected fail the test instead of blocking or going unseen.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned) {
        ADD_FAILURE() << "unexpected message box: " << caption << ": " << text;
        return static_cast<int>(platform::IdOk);
    });
    return RUN_ALL_TESTS();
}
