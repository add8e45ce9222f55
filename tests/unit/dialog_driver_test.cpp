// The dialog driver itself, on a small in-memory dialog: it must act inside
// the modal loop, see nested dialogs, and never leave a test hanging.
#include <gtest/gtest.h>

#include <string.h>

#include "dialog_driver.h"

namespace {

// A template with one edit (id 10) and two buttons (ids 11 and 12).
struct TrivialTemplate {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title[6];
    struct Item {
        DLGITEMTEMPLATE item;
        WORD classMarker, classAtom;
        WORD text[4];
        WORD extra;
    } items[3];
};

void FillItem(TrivialTemplate::Item* item, WORD id, WORD atom, DWORD style, short x) {
    memset(item, 0, sizeof *item);
    item->item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
    item->item.x = x;
    item->item.y = 10;
    item->item.cx = 40;
    item->item.cy = 14;
    item->item.id = id;
    item->classMarker = 0xFFFF;
    item->classAtom = atom;
    item->text[0] = 'O';
    item->text[1] = 'K';
}

const TrivialTemplate* MakeTemplate() {
    static TrivialTemplate t;
    memset(&t, 0, sizeof t);
    t.dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    t.dialog.cdit = 3;
    t.dialog.cx = 200;
    t.dialog.cy = 60;
    const char* title = "Trivial";
    for (int i = 0; title[i]; ++i) t.title[i] = static_cast<WORD>(title[i]);
    FillItem(&t.items[0], 10, 0x0081, WS_BORDER | ES_AUTOHSCROLL, 5);
    FillItem(&t.items[1], 11, 0x0080, BS_PUSHBUTTON, 60);
    FillItem(&t.items[2], 12, 0x0080, BS_PUSHBUTTON, 110);
    return &t;
}

INT_PTR CALLBACK TrivialProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND) {
        WORD id = LOWORD(wParam);
        if (id == 11) {
            EndDialog(dialog, 1000 + GetWindowTextLengthA(GetDlgItem(dialog, 10)));
        } else if (id == 12) {
            MessageBoxA(dialog, "nested", "Nested", MB_OK);
        }
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(dialog, 77);
        return TRUE;
    }
    return FALSE;
}

INT_PTR ShowTrivial() {
    return DialogBoxIndirectParamA(GetModuleHandleA(NULL), &MakeTemplate()->dialog, NULL, TrivialProc, 0);
}

TEST(DialogDriver, TypesAndClicksInsideTheModalLoop) {
    DialogRun run = RunDialogs(ShowTrivial, {
        [](HWND d) { TypeChars(GetDlgItem(d, 10), "hello"); },
        [](HWND d) { EXPECT_EQ(GetItemText(d, 10), "hello"); Click(d, 11); },
    });
    EXPECT_EQ(run.result, 1005);
    ASSERT_EQ(run.screens.size(), 1u);
    EXPECT_EQ(run.screens[0], "Trivial");
}

TEST(DialogDriver, ActsOnANestedMessageBoxThenTheDialog) {
    DialogRun run = RunDialogs(ShowTrivial, {
        [](HWND d) { PressCommand(d, 12); },
        [](HWND box) { EXPECT_EQ(Caption(box), "Nested"); PressCommand(box, IDOK); },
        [](HWND d) { RequestClose(d); },
    });
    EXPECT_EQ(run.result, 77);
    ASSERT_EQ(run.screens.size(), 3u);
    EXPECT_EQ(run.screens[1], "Nested");
    EXPECT_EQ(run.screens[2], "Trivial");
}

TEST(DialogDriver, EscapeGoesThroughTheDialogManager) {
    // IDCANCEL from Escape reaches the procedure, which ignores it; the
    // dialog stays open until the close request.
    DialogRun run = RunDialogs(ShowTrivial, {
        [](HWND d) { PressKey(d, VK_ESCAPE); },
        [](HWND d) { EXPECT_TRUE(IsWindowVisible(d)); RequestClose(d); },
    });
    EXPECT_EQ(run.result, 77);
}

}  // namespace
