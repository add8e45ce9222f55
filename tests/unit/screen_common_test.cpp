// What every screen relies on: centring on the desktop, the product name put
// into a text, the record in the user data slot, running a template modally.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "state/module_state.h"
#include "dialog_driver.h"
#include "fixed_text.h"
#include "record/reg_record.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "dialog/screen_common.h"
#include "module_instance_override.h"

namespace {

RECT DesktopRect() {
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    return desktop;
}

// --- CenterOnDesktop ------------------------------------------------------------

struct CentreCase {
    const char* name;
    // Width and height: absolute, or added to the desktop's when the flag
    // is set.
    int width;
    bool widthFromDesktop;
    int height;
    bool heightFromDesktop;
};

const CentreCase CentreCases[] = {
    {"Small", 200, false, 100, false},
    {"OddSizes", 201, false, 151, false},
    {"AsLargeAsTheDesktop", 0, true, 0, true},
    {"WiderThanTheDesktop", 100, true, 120, false},
    {"TallerThanTheDesktop", 160, false, 50, true},
    {"LargerBothWays", 333, true, 77, true},
};

// A pop-up window is created at exactly the size asked for, even one larger
// than the desktop.
HWND CreateTopLevel(int width, int height) {
    return CreateWindowExA(0, "STATIC", "Centre me", WS_POPUP | WS_CAPTION, 7, 9, width, height, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
}

// Where a window of this extent belongs along one axis of the desktop: the
// margins before and after it are equal, or the one after is a pixel wider
// when the difference is odd; a window that does not fit starts at 0.
void ExpectCentred(long start, long extent, long desktopStart, long desktopEnd, const char* axis) {
    const long before = start - desktopStart;
    const long after = desktopEnd - (start + extent);
    if (extent > desktopEnd - desktopStart) {
        EXPECT_EQ(start, 0) << axis;
    } else {
        EXPECT_GE(after, before) << axis;
        EXPECT_LE(after - before, 1) << axis;
    }
}

TEST(CenterOnDesktop, CentresWithoutResizingAndPutsAnOversizedWindowAtZero) {
    const RECT desktop = DesktopRect();
    for (const CentreCase& c : CentreCases) {
        SCOPED_TRACE(c.name);
        const int width = c.width + (c.widthFromDesktop ? desktop.right - desktop.left : 0);
        const int height = c.height + (c.heightFromDesktop ? desktop.bottom - desktop.top : 0);
        HWND window = CreateTopLevel(width, height);
        ASSERT_NE(window, (HWND)NULL);
        RECT before;
        GetWindowRect(window, &before);
        ASSERT_EQ(before.right - before.left, width);
        ASSERT_EQ(before.bottom - before.top, height);

        CenterOnDesktop(window);

        RECT after;
        GetWindowRect(window, &after);
        EXPECT_EQ(after.right - after.left, width);
        EXPECT_EQ(after.bottom - after.top, height);
        ExpectCentred(after.left, width, desktop.left, desktop.right, "x");
        ExpectCentred(after.top, height, desktop.top, desktop.bottom, "y");
        DestroyWindow(window);
    }
}

// --- CompleteProductText ----------------------------------------------------------

const int TEXT_ID = 300;

// A window with one static control whose text is to be completed.
struct TextHost {
    explicit TextHost(const std::string& text) {
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 100, NULL, NULL,
                                 GetModuleHandleA(NULL), NULL);
        control = CreateWindowExA(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 400, 20, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(TEXT_ID)),
                                  GetModuleHandleA(NULL), NULL);
    }
    ~TextHost() { DestroyWindow(parent); }
    HWND parent;
    HWND control;
};

struct CompleteCase {
    const char* name;
    std::string text;
    std::string productName;
    std::string expected;
};

std::vector<CompleteCase> CompleteCases() {
    const std::string name30 = "Galactic Harbour Pilots Deluxe";
    const std::string name49(49, 'N');
    return {
        {"ThirtyCharacterName", "Please choose a method to register %1.", name30,
         "Please choose a method to register " + name30 + "."},
        {"NoPlaceholder", "(NORTH AMERICAN USERS ONLY)", name30, "(NORTH AMERICAN USERS ONLY)"},
        {"EveryPlaceholder", "%1, %1!", "Zed", "Zed, Zed!"},
        {"OnlyArgumentOne", "%2 and %1", "Zed", "%2 and Zed"},
        {"EmptyName", "Register %1 now", "", "Register  now"},
        // 255 characters are the most a completed text may have.
        {"CompletedToExactly255", std::string(206, 'a') + "%1", name49, std::string(206, 'a') + name49},
        {"OneCharacterTooMany", std::string(207, 'a') + "%1", name49, std::string(207, 'a') + "%1"},
        {"LongTextLongName", std::string(120, 'a') + "%1" + std::string(118, 'b'), name49,
         std::string(120, 'a') + "%1" + std::string(118, 'b')},
    };
}

TEST(CompleteProductText, PutsTheNameInWhenItFitsAndLeavesThePlaceholderOtherwise) {
    for (const CompleteCase& c : CompleteCases()) {
        SCOPED_TRACE(c.name);
        RegRecord record;
        memset(&record, 0, sizeof record);
        Put(record.productName, c.productName.c_str());
        TextHost host(c.text);
        ASSERT_EQ(GetText(host.control), c.text);

        CompleteProductText(host.parent, TEXT_ID, &record);

        EXPECT_EQ(GetText(host.control), c.expected);
    }
}

// --- KeepRecord, RecordOf, RunScreen -------------------------------------------

// A procedure for the success template that keeps its creation parameter as
// the screen's record, and ends with the record's address when Continue is
// pressed.
INT_PTR CALLBACK KeepingProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        KeepRecord(screen, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == ID_CONTINUE) {
        EndDialog(screen, reinterpret_cast<INT_PTR>(RecordOf(screen)));
        return TRUE;
    }
    return FALSE;
}

class ScreenRun : public testing::Test, public ScreenFixture {};

TEST_F(ScreenRun, RunsTheTemplateOfTheRecordsModuleOwnedAndReturnsItsResult) {
    DialogRun run = RunDialogs(
        [&] {
            return static_cast<INT_PTR>(
                RunScreen(owner, &record, DLG_SUCCESS, KeepingProc, reinterpret_cast<LPARAM>(&record)));
        },
        {[&](HWND d) {
            EXPECT_EQ(Caption(d), "Transmission Successful");
            EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
            EXPECT_FALSE(IsWindowEnabled(owner)) << "not modal to its owner";
            // The record sits in the user data slot, where the forms read it too.
            EXPECT_EQ(GetWindowLongPtrA(d, DWLP_USER), reinterpret_cast<LONG_PTR>(&record));
            EXPECT_EQ(RecordOf(d), &record);
            Click(d, ID_CONTINUE);
        }});
    EXPECT_EQ(run.result, reinterpret_cast<INT_PTR>(&record));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ScreenRun, ReturnsMinusOneWhenTheDialogCannotBeCreated) {
    const int missingTemplate = 999;
    EXPECT_EQ(RunScreen(owner, &record, missingTemplate, KeepingProc, 0), -1);
    const ModuleInstanceOverride noTemplates(GetModuleHandleA("kernel32.dll"));
    EXPECT_EQ(RunScreen(owner, &record, DLG_SUCCESS, KeepingProc, 0), -1);
}

}  // namespace
