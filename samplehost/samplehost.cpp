// Sample host: a small game window that calls Tallyform_Register once and
// reports the outcome on standard output.
//
//   samplehost.exe             the user goes through the screens
//   samplehost.exe --scripted  an autopilot fills the forms with sample data
//                              and chooses Print (for machines without a
//                              display); it acts on the screens with ordinary
//                              window messages from a timer, as a user would
#include <stdio.h>
#include <string.h>

#include "tallyform.h"

namespace {

// Control identifiers of the screens the autopilot fills in.
enum {
    BUTTON_OK = 1,
    BUTTON_PRINT = 124,
    BUTTON_CONTINUE = 145,
    BUTTON_REGISTER_NOW = 161,
    FIELD_INTERNET = 101,
    FIELD_FIRST_NAME = 102,
    FIELD_LAST_NAME = 103,
    FIELD_ADDRESS = 106,
    FIELD_CITY = 108,
    FIELD_STATE = 109,
    FIELD_ZIP = 110,
    FIELD_PHONE = 111,
    FIELD_AGE = 113,
    BUTTON_FEMALE = 115,
    FIELD_COUNTRY = 154,
    BUTTON_MAIL_ORDER = 184,
    FIELD_MONTH = 205,
    FIELD_DAY = 206,
    FIELD_YEAR = 207,
    BUTTON_SOUND_BLASTER = 200,
    METHOD_TEXT = 166
};

struct SampleField {
    int id;
    const char* text;
};

const SampleField sampleDetails[] = {
    {FIELD_INTERNET, "anne.marie@example.net"},
    {FIELD_FIRST_NAME, "anne"},
    {FIELD_LAST_NAME, "marie"},
    {FIELD_ADDRESS, "12 main st., apt. 4"},
    {FIELD_CITY, "fairhaven"},
    {FIELD_STATE, "or"},
    {FIELD_ZIP, "97555"},
    {FIELD_COUNTRY, "usa"},
    {FIELD_PHONE, "(555) 555-0100"},
    {FIELD_MONTH, "3"},
    {FIELD_DAY, "7"},
    {FIELD_YEAR, "96"},
    {FIELD_AGE, "34"},
};

// Types text into a field character by character, so that the field's
// input filter sees it as it would see the keyboard.
void TypeInto(HWND dialog, int id, const char* text) {
    HWND field = GetDlgItem(dialog, id);
    if (field == NULL) {
        return;
    }
    SetFocus(field);
    for (const char* p = text; *p != '\0'; ++p) {
        SendMessageA(field, WM_CHAR, static_cast<unsigned char>(*p), 1);
    }
}

void Press(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button != NULL) {
        SendMessageA(button, BM_CLICK, 0, 0);
    } else {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
}

BOOL CALLBACK FindInputDialog(HWND window, LPARAM found) {
    char className[32] = {0};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND lastHandled = NULL;

void CALLBACK Autopilot(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindInputDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == NULL || dialog == lastHandled) {
        return;
    }
    lastHandled = dialog;
    char caption[128] = {0};
    GetWindowTextA(dialog, caption, sizeof caption);
    printf("screen: %s\n", caption);

    if (strstr(caption, "NORTH AMERICAN USERS ONLY") != NULL) {
        Press(dialog, BUTTON_REGISTER_NOW);
    } else if (GetDlgItem(dialog, METHOD_TEXT) != NULL) {
        Press(dialog, BUTTON_PRINT);
    } else if (GetDlgItem(dialog, FIELD_INTERNET) != NULL) {
        for (const SampleField& field : sampleDetails) {
            TypeInto(dialog, field.id, field.text);
        }
        Press(dialog, BUTTON_FEMALE);
        Press(dialog, BUTTON_MAIL_ORDER);
        Press(dialog, BUTTON_REGISTER_NOW);
    } else if (GetDlgItem(dialog, FIELD_FIRST_NAME) != NULL) {
        Press(dialog, BUTTON_REGISTER_NOW);
    } else if (GetDlgItem(dialog, BUTTON_SOUND_BLASTER) != NULL) {
        Press(dialog, BUTTON_SOUND_BLASTER);
        Press(dialog, BUTTON_OK);
    } else if (GetDlgItem(dialog, BUTTON_CONTINUE) != NULL) {
        Press(dialog, BUTTON_CONTINUE);
    } else {
        Press(dialog, BUTTON_OK);
    }
    fflush(stdout);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const bool scripted = commandLine != NULL && strstr(commandLine, "--scripted") != NULL;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "TallyformSampleHost";
    RegisterClassA(&windowClass);
    HWND host = CreateWindowA("TallyformSampleHost", "Sample Game", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, NULL, NULL, instance, NULL);

    UINT_PTR timer = 0;
    if (scripted) {
        timer = SetTimer(NULL, 0, 50, Autopilot);
    }
    Tallyform_Show3D();
    RegCounters counters = {};
    LONG registered = 0;
    LONG result = Tallyform_Register(host, 0, 1, 0, &counters, &registered);
    if (timer != 0) {
        KillTimer(NULL, timer);
    }
    WEP(0);

    printf("Tallyform_Register returned %ld\n", static_cast<long>(result));
    printf("timesRegistered=%u timesBypassed=%u timesRun=%u registered=%ld\n", counters.timesRegistered,
           counters.timesBypassed, counters.timesRun, static_cast<long>(registered));
    fflush(stdout);
    DestroyWindow(host);
    return result == 0 ? 0 : 1;
}
