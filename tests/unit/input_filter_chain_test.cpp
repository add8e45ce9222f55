// The input filter shares each text field with other procedures, as it must
// inside a host where other libraries sub-class controls too: one put on a
// field before the form loads (below the filter, in the old way of replacing
// the window procedure) and one put on after (above it, as a subclass). Each
// keeps being called, the field keeps working, and the store or the closing
// of the form takes off the filter alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <string.h>

#include <string>
#include <vector>

#include "state/module_state.h"
#include "dialog_driver.h"
#include "form_harness.h"
#include "record/reg_record.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screens/field_table_text.h"
#include "screens/input_filter.h"

namespace {

// The procedure below the filter, put on the first-name field alone by
// replacing its window procedure.
WNDPROC belowsOwn = nullptr;
std::vector<HWND> belowSawWindows;
std::string belowSawChars;

LRESULT CALLBACK BelowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    belowSawWindows.push_back(window);
    if (message == WM_CHAR) {
        belowSawChars += static_cast<char>(wParam);
    }
    return CallWindowProcA(belowsOwn, window, message, wParam, lParam);
}

void PutBelow(HWND form) {
    HWND field = GetDlgItem(form, IDC_FIRST_NAME);
    belowsOwn = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BelowProc)));
}

// A subclass above the filter, counting what it sees.
struct AboveLog {
    std::string chars;
    int messages = 0;
};

LRESULT CALLBACK AboveProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
    AboveLog* log = reinterpret_cast<AboveLog*>(data);
    ++log->messages;
    if (message == WM_CHAR) {
        log->chars += static_cast<char>(wParam);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// A subclass put on before the load, below the filter: when the field is
// destroyed it looks whether the filter is still there.
int filterLeftOnDestroy = -1;

LRESULT CALLBACK WatchDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        DWORD_PTR data = 0;
        filterLeftOnDestroy =
            GetWindowSubclass(window, FieldInputFilter, FIELD_FILTER_SUBCLASS_ID, &data) ? 1 : 0;
        RemoveWindowSubclass(window, WatchDestroy, 77);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void WatchFirstName(HWND form) { SetWindowSubclass(GetDlgItem(form, IDC_FIRST_NAME), WatchDestroy, 77, 0); }

class FilterChain : public testing::Test, public ScreenFixture {
protected:
    FilterChain() {
        belowSawWindows.clear();
        belowSawChars.clear();
        filterLeftOnDestroy = -1;
    }
    ~FilterChain() override { HarnessBeforeLoad() = nullptr; }

    DialogRun Run(std::vector<DialogStep> steps) {
        steps.push_back([](HWND d) { PressCommand(d, IDCANCEL); });
        return RunDialogs(
            [&] {
                return static_cast<INT_PTR>(ShowBoundForm(owner, &record, DLG_DETAILS, DetailsFieldTable));
            },
            steps);
    }
};

TEST_F(FilterChain, AProcedureBelowTheFilterKeepsItsFieldAndOnlyItsField) {
    HarnessBeforeLoad() = PutBelow;
    Run({
        [](HWND d) {
            // Filtered first: the digit never reaches the procedure below,
            // the letter arrives capitalised.
            TypeChars(GetDlgItem(d, IDC_FIRST_NAME), "1a");
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "A");
            EXPECT_EQ(belowSawChars, "A");
            // Other fields never pass through it.
            TypeChars(GetDlgItem(d, IDC_LAST_NAME), "b");
            EXPECT_EQ(GetItemText(d, IDC_LAST_NAME), "B");
            for (HWND seen : belowSawWindows) {
                EXPECT_EQ(seen, GetDlgItem(d, IDC_FIRST_NAME));
            }
        },
        [](HWND d) { Click(d, ID_REGISTER_NOW); },
        [](HWND d) {
            // The store took the filter off and left the procedure below.
            HWND field = GetDlgItem(d, IDC_FIRST_NAME);
            EXPECT_EQ(GetWindowLongPtrA(field, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(BelowProc));
            TypeChars(field, "7");
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "A7");
            EXPECT_EQ(belowSawChars, "A7");
        },
    });
    EXPECT_STREQ(record.firstName, "A");
}

TEST_F(FilterChain, ASubclassAboveTheFilterIsCalledAndOutlivesTheStore) {
    AboveLog log;
    Run({
        [&](HWND d) {
            HWND field = GetDlgItem(d, IDC_CITY);
            ASSERT_TRUE(SetWindowSubclass(field, AboveProc, 99, reinterpret_cast<DWORD_PTR>(&log)));
            TypeChars(field, "9p");
            EXPECT_EQ(log.chars, "9p") << "seen before the filter";
            EXPECT_EQ(GetItemText(d, IDC_CITY), "P") << "and still filtered";
        },
        [](HWND d) { Click(d, ID_REGISTER_NOW); },
        [&](HWND d) {
            HWND field = GetDlgItem(d, IDC_CITY);
            DWORD_PTR data = 0;
            EXPECT_TRUE(GetWindowSubclass(field, AboveProc, 99, &data));
            EXPECT_FALSE(GetWindowSubclass(field, FieldInputFilter, FIELD_FILTER_SUBCLASS_ID, &data));
            const int before = log.messages;
            TypeChars(field, "4");
            EXPECT_EQ(GetItemText(d, IDC_CITY), "P4") << "the field is not dead";
            EXPECT_GT(log.messages, before);
            RemoveWindowSubclass(field, AboveProc, 99);
        },
    });
    EXPECT_STREQ(record.city, "P");
}

// A form that closes without storing (here Cancel) takes the filter off as
// its fields are destroyed.
TEST_F(FilterChain, TheFilterLeavesWhenTheFormClosesWithoutAStore) {
    HarnessBeforeLoad() = WatchFirstName;
    DialogRun run = Run({[](HWND d) {
        DWORD_PTR data = 0;
        EXPECT_TRUE(GetWindowSubclass(GetDlgItem(d, IDC_FIRST_NAME), FieldInputFilter,
                                      FIELD_FILTER_SUBCLASS_ID, &data));
    }});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(filterLeftOnDestroy, 0) << "the filter was still on the destroyed field";
}

}  // namespace
