// Three-dimensional controls through the system's CTL3D32.DLL: what
// Tallyform_Show3D and WEP call, with which instance, and when the library is
// loaded and freed. A stand-in takes the place of the system directory's
// CTL3D32.DLL for the length of this program; the test entry chooses it over
// Wine's own library with a DLL override.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ctl3d_support.h"
#include "tallyform.h"

namespace {

const int SYSTEM_MARKER = 7;   // what the system stand-in's Ctl3dAutoSubclass returns
const int PARTIAL_MARKER = 5;  // the stand-in without Ctl3dAutoSubclass

// Created and destroyed by the environment below rather than by static initialisation, so one slot
// is held across all the tests here and given up after the last one.
std::unique_ptr<SystemCtl3dSlot> slot;

class SystemSlotEnvironment : public testing::Environment {
public:
    void SetUp() override { slot.reset(new SystemCtl3dSlot); }
    void TearDown() override { slot.reset(); }
};

// GoogleTest takes ownership of the environment and deletes it, so this pointer must not be
// deleted. The variable exists so that the registration runs during static initialisation, before
// the tests start.
testing::Environment* const SystemSlotRegistration =
    testing::AddGlobalTestEnvironment(new SystemSlotEnvironment);

class Ctl3dTest : public testing::Test {
protected:
    // A fatal failure here skips the test body, but GoogleTest still runs TearDown, so WEP is
    // called even for a test that never started.
    void SetUp() override {
        char overrides[256] = {};
        // If the variable is not set, the zeroed buffer stays an empty string and the check below
        // fails with its hint.
        GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
        ASSERT_NE(std::string(overrides).find("ctl3d32=n"), std::string::npos)
            << "run through ctest, which selects the stand-in (WINEDLLOVERRIDES=" << overrides << ")";
        ASSERT_TRUE(slot->Held()) << "the system directory's CTL3D32.DLL is busy";
        ASSERT_EQ(LoadedCtl3dPath(), "");
        ASSERT_TRUE(slot->Install("system"));
        instance = GetModuleHandleA("TALYFRM2.dll");
        ASSERT_NE(instance, (HINSTANCE)NULL);
        // The tests compare the whole log, so entries from before the test body must be gone.
        ClearStandinLog();
    }

    void TearDown() override {
        // Leave the module without a library for the next test, whatever
        // happened in this one.
        WEP(0);
        EXPECT_EQ(LoadedCtl3dPath(), "") << "CTL3D32.DLL still loaded after WEP";
    }

    std::string Register(int marker) const { return CallWord("register", marker, instance); }
    std::string Unregister(int marker) const { return CallWord("unregister", marker, instance); }
    std::string AutoSubclass(int marker) const { return CallWord("autosubclass", marker, instance); }

    HINSTANCE instance = NULL;
};

typedef std::vector<std::string> Log;

TEST_F(Ctl3dTest, Show3DRegistersThenSubclassesWithTheModuleInstanceAndReturnsTheResult) {
    EXPECT_EQ(Tallyform_Show3D(), SYSTEM_MARKER);

    EXPECT_EQ(StandinLog(),
              (Log{LoadWord("attach", SYSTEM_MARKER), Register(SYSTEM_MARKER), AutoSubclass(SYSTEM_MARKER)}));
    std::string loaded = LoadedCtl3dPath();
    EXPECT_TRUE(SamePath(loaded, SystemCtl3dPath())) << loaded;
}

TEST_F(Ctl3dTest, SecondShow3DKeepsTheLibraryAndRegistersAgain) {
    ASSERT_EQ(Tallyform_Show3D(), SYSTEM_MARKER);
    HMODULE first = GetModuleHandleA("ctl3d32.dll");
    ASSERT_NE(first, (HMODULE)NULL);

    EXPECT_EQ(Tallyform_Show3D(), SYSTEM_MARKER);
    // An equal handle shows only that the library was not replaced. A second LoadLibrary would
    // return the same handle too, so the reference count is checked through WEP below.
    EXPECT_EQ(GetModuleHandleA("ctl3d32.dll"), first);
    EXPECT_EQ(StandinLog(),
              (Log{LoadWord("attach", SYSTEM_MARKER), Register(SYSTEM_MARKER), AutoSubclass(SYSTEM_MARKER),
                   Register(SYSTEM_MARKER), AutoSubclass(SYSTEM_MARKER)}));

    // One reference only: a single WEP unloads it.
    ClearStandinLog();
    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(LoadedCtl3dPath(), "");
    EXPECT_EQ(StandinLog(), (Log{Unregister(SYSTEM_MARKER), LoadWord("detach", SYSTEM_MARKER)}));
}

TEST_F(Ctl3dTest, WepUnregistersAndFreesTheLibraryThenDoesNothing) {
    ASSERT_EQ(Tallyform_Show3D(), SYSTEM_MARKER);
    ClearStandinLog();

    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(StandinLog(), (Log{Unregister(SYSTEM_MARKER), LoadWord("detach", SYSTEM_MARKER)}));
    EXPECT_EQ(LoadedCtl3dPath(), "");

    ClearStandinLog();
    EXPECT_EQ(WEP(0), 1);
    // The argument has no influence on the result: 0 and 12345 both give 1.
    EXPECT_EQ(WEP(12345), 1);
    EXPECT_EQ(StandinLog(), Log{});
    EXPECT_EQ(LoadedCtl3dPath(), "");
}

TEST_F(Ctl3dTest, WepWithoutShow3DReturnsOneAndCallsNothing) {
    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(StandinLog(), Log{});
    EXPECT_EQ(LoadedCtl3dPath(), "");
}

TEST_F(Ctl3dTest, Show3DAfterWepLoadsTheLibraryAfresh) {
    ASSERT_EQ(Tallyform_Show3D(), SYSTEM_MARKER);
    ASSERT_EQ(WEP(0), 1);
    ClearStandinLog();

    EXPECT_EQ(Tallyform_Show3D(), SYSTEM_MARKER);
    // The attach line proves a real reload. Had WEP left the library mapped, the log would begin
    // with the register line.
    EXPECT_EQ(StandinLog(),
              (Log{LoadWord("attach", SYSTEM_MARKER), Register(SYSTEM_MARKER), AutoSubclass(SYSTEM_MARKER)}));
    ClearStandinLog();
    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(StandinLog(), (Log{Unregister(SYSTEM_MARKER), LoadWord("detach", SYSTEM_MARKER)}));
}

TEST_F(Ctl3dTest, LibraryWithoutAutoSubclassIsRegisteredAndShow3DReturnsZero) {
    ASSERT_TRUE(slot->Install("partial"));
    ClearStandinLog();

    EXPECT_EQ(Tallyform_Show3D(), 0);
    EXPECT_EQ(StandinLog(), (Log{LoadWord("attach", PARTIAL_MARKER), Register(PARTIAL_MARKER)}));

    ClearStandinLog();
    EXPECT_EQ(Tallyform_Show3D(), 0);
    // No second attach line: a result of 0 does not make Show3D drop the library, which stays
    // loaded until WEP.
    EXPECT_EQ(StandinLog(), Log{Register(PARTIAL_MARKER)});

    ClearStandinLog();
    EXPECT_EQ(WEP(0), 1);
    // Registration succeeded even though subclassing was not possible, so WEP still has to undo it
    // before the library goes.
    EXPECT_EQ(StandinLog(), (Log{Unregister(PARTIAL_MARKER), LoadWord("detach", PARTIAL_MARKER)}));
    EXPECT_EQ(LoadedCtl3dPath(), "");
}

}  // namespace
