// The tests' main: the process's environment is the tests' own before any
// test runs, whatever terminal or settings the caller has.
#include <gtest/gtest.h>

#include "support/test_environment.h"

int main(int argc, char** argv) {
    imglook::test::UseBaseEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
