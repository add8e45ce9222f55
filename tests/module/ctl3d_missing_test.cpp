// A system without a usable CTL3D32.DLL (the test entry disables the library
// with a DLL override): Tallyform_Show3D returns 0 and loads nothing, WEP
// still returns 1, and a registration runs as it does with the library.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ctl3d_support.h"
#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "registration_steps.h"
#include "tallyform.h"

namespace {

TEST(Ctl3dMissing, Show3DReturnsZeroAndTheRegistrationStillRuns) {
    char overrides[256] = {};
    GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
    ASSERT_NE(std::string(overrides).find("ctl3d32=d"), std::string::npos)
        << "run through ctest, which disables the library (WINEDLLOVERRIDES=" << overrides << ")";
    // The loader still opens the system directory's file: hold it so that
    // no other program replaces it meanwhile.
    SystemCtl3dSlot slot;
    ASSERT_TRUE(slot.Held()) << "the system directory's CTL3D32.DLL is busy";
    ClearStandinLog();

    EXPECT_EQ(Tallyform_Show3D(), 0);
    EXPECT_EQ(Tallyform_Show3D(), 0);
    EXPECT_EQ(LoadedCtl3dPath(), "");

    FakeDovirirReset();
    HWND host = CreateHostWindow();
    ASSERT_NE(host, (HWND)NULL);
    RegCounters counters = {5, 7, 9};
    LONG registered = 77;
    DialogRun run = RunDialogs(
        [&] { return static_cast<INT_PTR>(Tallyform_Register(host, 0, 1, 0, &counters, &registered)); },
        StepsToLeave());
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(counters.timesRegistered, 0);
    EXPECT_LE(counters.timesBypassed, 1);
    EXPECT_EQ(counters.timesRun, 1);
    EXPECT_EQ(registered, 0);

    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(LoadedCtl3dPath(), "");
    EXPECT_EQ(StandinLog(), std::vector<std::string>{});
    DestroyWindow(host);
}

}  // namespace
