// Main of the unit-test programs, which link the system's code statically:
// the program itself holds the resources, so it is the module instance.
#include <gtest/gtest.h>

#include "state/module_state.h"
#include "crash_exit.h"
#include "private_desktop.h"

int main(int argc, char** argv) {
    ExitOnCrash();
    UsePrivateDesktop();
    moduleInstance = GetModuleHandleA(NULL);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
