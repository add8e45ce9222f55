// Main of the test programs that call TALYFRM2.dll through its exports.
#include <gtest/gtest.h>

#include "crash_exit.h"
#include "private_desktop.h"

int main(int argc, char** argv) {
    ExitOnCrash();
    UsePrivateDesktop();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
