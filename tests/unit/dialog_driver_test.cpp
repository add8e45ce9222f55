// The dialog driver itself, on a small in-memory dialog: it must act inside
// the modal loop, see nested dialogs, and never leave a test hanging.
#include <gtest/gtest.h>

#include <vector>

#include "dialog_driver.h"

namespace {

// An in-memory template with one edit (id 10) and two buttons (ids 11, 12).
class TemplateBuilder {
  public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) { Word(LOWORD(d)); Word(HIWORD(d)); }
    void Text(const char* text) {
        for (const char* p = text; *p; ++p) Word(static_cast<WORD>(*p));
        Word(0);
    }
    void Align() { if (words_.size() % 2) Word(0); }
    void Item(WORD id, WORD atom, DWORD style, short x, const char* text) {
        Align();
        Dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style);
        Dword(0);
        Word(static_cast<WORD>(x)); Word(10); Word(40); Word(14);
        Word(id);
        Word(0xFFFF); Word(atom);
        Text(text);
        Word(0);
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
  private:
    std::vector<WORD> words_;
};

const DLGTEMPLATE* MakeTemplate() {
    static TemplateBuilder b;
    static bool made = false;
    if (!made) {
        made = true;
        b.Dword(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME);
        b.Dword(0);
        b.Word(3);
        b.Word(0); b.Word(0); b.Word(200); b.Word(60);
        b.Word(0);  // no menu
        b.Word(0);  // standard class
        b.Text("Trivial");
        b.Item(10, 0x0081, WS_BORDER | ES_AUTOHSCROLL, 5, "");
        b.Item(11, 0x0080, BS_PUSHBUTTON, 60, "OK");
        b.Item(12, 0x0080, BS_PUSHBUTTON, 110, "Nest");
    }
    return b.Get();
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
    return DialogBoxIndirectParamA(GetModuleHandleA(NULL), MakeTemplate(), NULL, TrivialProc, 0);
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
