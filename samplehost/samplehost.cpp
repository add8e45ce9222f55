// Sample host: a small game window, as a game would embed the registration
// card. Its Game menu runs a registration (Register...) and ends the game
// (Exit); the window shows the outcome of the last registration and the
// totals the game keeps. Tallyform_Show3D is called once at start-up and WEP
// once when the window closes.
//
//   samplehost.exe             the user chooses Game > Register... and goes
//                              through the screens
//   samplehost.exe --scripted  one registration at once, then the game ends:
//                              an autopilot fills the forms with sample data
//                              and chooses Print (for machines without a
//                              display); it acts on the screens with ordinary
//                              window messages from a timer, as a user would
//   samplehost.exe --scripted --send
//                              the same, but the autopilot chooses Send, so
//                              the support library transmits the registration
//                              as its dovirir.ini says; a problem screen is
//                              left with Register Later (no retry loop)
//   samplehost.exe --scripted --send --copy
//                              the same, and on the success screen the
//                              autopilot asks for a printed copy (Print):
//                              one registration sent and printed
//                              (scripts/run.sh)
//   samplehost.exe --scripted --tour
//                              two registrations that show every screen: the
//                              first leaves the ZIP code empty (the required
//                              form, and its missing-field message when OK is
//                              pressed too early), sends, presses Retry on a
//                              problem screen and ends on the success screen;
//                              the second prints and ends on the reminder
//                              (tools/screenshots.sh)
//   samplehost.exe --scripted --pause-ms N
//                              the autopilot fills each screen, prints its
//                              "screen:" line and leaves it shown for N ms
//                              before going on (tools/screenshots.sh)
//
// Each registration's outcome is also written to standard output.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tallyform.h"

namespace {

// Control identifiers of the screens the autopilot fills in.
enum {
    BUTTON_OK = 1,
    BUTTON_SEND = 123,
    BUTTON_PRINT = 124,
    BUTTON_CONTINUE = 145,
    BUTTON_REGISTER_NOW = 161,
    BUTTON_REGISTER_LATER = 162,
    BUTTON_CANCEL = 2,
    PROBLEM_MESSAGE = 141,
    FIELD_PREFIX = 143,
    PRODUCT_TEXT = 167,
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

const SampleField SampleDetails[] = {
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

// Types text into a field key by key, as the keyboard delivers it: the
// field gets the focus, then each character arrives as WM_CHAR, so that the
// field's input filter sees exactly what it would see from a person (the
// text is never set as a whole).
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

const char* SampleText(int id) {
    for (const SampleField& field : SampleDetails) {
        if (field.id == id) {
            return field.text;
        }
    }
    return "";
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
DWORD pauseMs = 0;
bool sendChosen = false;     // Send instead of Print on the method screen
bool copyChosen = false;     // Print on the success screen instead of Continue
bool tour = false;           // show every screen (two registrations)
int registrationNumber = 0;  // of this session, from 1
int requiredVisits = 0;      // times the required form was filled in
bool retried = false;        // Retry was pressed on a problem screen
HWND shown = NULL;           // a filled-in screen left on view until pauseMs have passed
const char* shownName = "";
DWORD shownAt = 0;

// True for the message box the required form shows when a field is empty.
bool IsMissingFieldMessage(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    return owner != NULL && GetDlgItem(owner, FIELD_FIRST_NAME) != NULL &&
           GetDlgItem(dialog, FIELD_FIRST_NAME) == NULL;
}

int ChildCount(HWND dialog) {
    int count = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        ++count;
    }
    return count;
}

// Fills in the screen as a user would before leaving it, and names it. The
// screens are told apart by their controls: product.ini may reword every
// caption.
const char* Fill(HWND dialog) {
    auto has = [dialog](int id) { return GetDlgItem(dialog, id) != NULL; };
    if (has(BUTTON_REGISTER_NOW) && has(BUTTON_REGISTER_LATER)) {
        return "welcome";
    } else if (has(BUTTON_CANCEL) && has(PROBLEM_MESSAGE)) {
        return "status";  // shows the transmission's progress: left alone
    } else if (IsMissingFieldMessage(dialog)) {
        return "missing-field";
    } else if (GetDlgItem(dialog, METHOD_TEXT) != NULL) {
        return "method";
    } else if (GetDlgItem(dialog, FIELD_INTERNET) != NULL) {
        const bool leaveZipEmpty = tour && registrationNumber == 1;
        for (const SampleField& field : SampleDetails) {
            if (!(leaveZipEmpty && field.id == FIELD_ZIP)) {
                TypeInto(dialog, field.id, field.text);
            }
        }
        Press(dialog, BUTTON_FEMALE);
        Press(dialog, BUTTON_MAIL_ORDER);
        return "details";
    } else if (GetDlgItem(dialog, FIELD_FIRST_NAME) != NULL) {
        // The first visit of a tour presses OK with the ZIP code still empty.
        ++requiredVisits;
        if (!(tour && requiredVisits == 1) && GetWindowTextLengthA(GetDlgItem(dialog, FIELD_ZIP)) == 0) {
            TypeInto(dialog, FIELD_ZIP, SampleText(FIELD_ZIP));
        }
        return "required";
    } else if (GetDlgItem(dialog, BUTTON_SOUND_BLASTER) != NULL) {
        Press(dialog, BUTTON_SOUND_BLASTER);
        return "hardware";
    } else if (GetDlgItem(dialog, PROBLEM_MESSAGE) != NULL &&
               GetDlgItem(dialog, BUTTON_REGISTER_LATER) != NULL) {
        return "problem";
    } else if (has(FIELD_PREFIX)) {
        return "outside-line";
    } else if (has(PRODUCT_TEXT) && has(BUTTON_CONTINUE)) {
        // The success screen has four controls, the reminder ten.
        return ChildCount(dialog) <= 4 ? "success" : "reminder";
    }
    return "other";
}

// Leaves the screen with the button the autopilot chooses on it.
void Leave(HWND dialog, const char* name) {
    if (strcmp(name, "status") == 0) {
        return;
    } else if (strcmp(name, "method") == 0) {
        const bool send = tour ? registrationNumber == 1 : sendChosen;
        Press(dialog, send ? BUTTON_SEND : BUTTON_PRINT);
    } else if (strcmp(name, "problem") == 0) {
        // A tour tries once more (Retry); otherwise there is no retry loop.
        const bool retry = tour && !retried;
        retried = retried || retry;
        Press(dialog, retry ? BUTTON_SEND : BUTTON_REGISTER_LATER);
    } else if (strcmp(name, "success") == 0) {
        Press(dialog, copyChosen ? BUTTON_PRINT : BUTTON_CONTINUE);
    } else if (strcmp(name, "welcome") == 0 || strcmp(name, "details") == 0 ||
               strcmp(name, "required") == 0) {
        Press(dialog, BUTTON_REGISTER_NOW);
    } else if (GetDlgItem(dialog, BUTTON_CONTINUE) != NULL) {
        Press(dialog, BUTTON_CONTINUE);
    } else {
        Press(dialog, BUTTON_OK);
    }
}

void CALLBACK Autopilot(HWND, UINT, UINT_PTR, DWORD) {
    if (shown != NULL) {
        if (IsWindow(shown) && GetTickCount() - shownAt < pauseMs) {
            return;
        }
        HWND dialog = shown;
        shown = NULL;
        if (IsWindow(dialog)) {
            Leave(dialog, shownName);
        }
        return;
    }
    HWND dialog = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindInputDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == NULL || dialog == lastHandled) {
        return;
    }
    lastHandled = dialog;
    char caption[128] = {0};
    GetWindowTextA(dialog, caption, sizeof caption);
    const char* name = Fill(dialog);
    printf("screen: %s: %s\n", name, caption);
    fflush(stdout);

    if (pauseMs > 0) {
        RedrawWindow(dialog, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        shown = dialog;
        shownName = name;
        shownAt = GetTickCount();
        return;
    }
    Leave(dialog, name);
}

// --- The game window ---------------------------------------------------------

enum { MENU_REGISTER = 1001, MENU_EXIT = 1002 };

struct GameState {
    bool scripted;
    bool registering;
    bool registeredOnce;  // a registration has ended in this session
    LONG lastResult;
    RegCounters last;  // the last call's counters (they describe that call alone)
    LONG lastRegistered;
    unsigned long totalRegistered;  // what the game keeps across calls
    unsigned long totalBypassed;
    unsigned long totalRun;
    int exitCode;
};

GameState game = {};

void RunRegistration(HWND host) {
    if (game.registering) {
        return;  // one registration at a time
    }
    game.registering = true;
    EnableMenuItem(GetMenu(host), MENU_REGISTER, MF_BYCOMMAND | MF_GRAYED);
    UINT_PTR timer = 0;
    ++registrationNumber;
    if (game.scripted) {
        lastHandled = NULL;
        requiredVisits = 0;
        timer = SetTimer(NULL, 0, 50, Autopilot);
    }
    RegCounters counters = {};
    LONG registered = 0;
    const LONG result = Tallyform_Register(host, 0, 1, 0, &counters, &registered);
    if (timer != 0) {
        KillTimer(NULL, timer);
    }
    game.registering = false;
    EnableMenuItem(GetMenu(host), MENU_REGISTER, MF_BYCOMMAND | MF_ENABLED);

    game.registeredOnce = true;
    game.lastResult = result;
    game.last = counters;
    game.lastRegistered = registered;
    if (result == 0) {
        game.totalRegistered += counters.timesRegistered;
        game.totalBypassed += counters.timesBypassed;
        game.totalRun += counters.timesRun;
    }
    game.exitCode = result == 0 ? 0 : 1;
    printf("Tallyform_Register returned %ld\n", static_cast<long>(result));
    printf("timesRegistered=%u timesBypassed=%u timesRun=%u registered=%ld\n", counters.timesRegistered,
           counters.timesBypassed, counters.timesRun, static_cast<long>(registered));
    fflush(stdout);
    InvalidateRect(host, NULL, TRUE);
}

// A field of stars and the outcome of the last registration.
void Paint(HWND host) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(host, &paint);
    RECT area;
    GetClientRect(host, &area);
    HBRUSH night = CreateSolidBrush(RGB(8, 8, 40));
    FillRect(dc, &area, night);
    DeleteObject(night);
    unsigned long seed = 12345;
    for (int i = 0; i < 120; ++i) {
        seed = seed * 1103515245UL + 12345UL;
        const int x = static_cast<int>((seed >> 8) % static_cast<unsigned long>(area.right + 1));
        seed = seed * 1103515245UL + 12345UL;
        const int y = static_cast<int>((seed >> 8) % static_cast<unsigned long>(area.bottom + 1));
        SetPixel(dc, x, y, RGB(255, 255, 220));
    }

    char text[512];
    if (!game.registeredOnce) {
        lstrcpynA(text, "Starfield Skirmish\n\nChoose Game > Register... to register your copy.",
                  sizeof text);
    } else {
        const char* outcome = game.lastResult != 0             ? "could not start"
                              : game.last.timesRegistered != 0 ? "registered"
                              : game.last.timesBypassed != 0   ? "left for later"
                                                               : "left without delivery";
        wsprintfA(text,
                  "Starfield Skirmish\n\nLast registration: %s\n"
                  "(result %ld, registered %u, bypassed %u, run %u, flag %ld)\n\n"
                  "This session: registered %lu, bypassed %lu, runs %lu",
                  outcome, static_cast<long>(game.lastResult), game.last.timesRegistered,
                  game.last.timesBypassed, game.last.timesRun, static_cast<long>(game.lastRegistered),
                  game.totalRegistered, game.totalBypassed, game.totalRun);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(230, 230, 255));
    RECT textArea = {24, 24, area.right - 24, area.bottom - 24};
    DrawTextA(dc, text, -1, &textArea, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    EndPaint(host, &paint);
}

LRESULT CALLBACK GameWindowProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case MENU_REGISTER:
                    RunRegistration(host);
                    if (game.scripted) {
                        // A tour registers a second time (by print) before the end.
                        const bool again = tour && registrationNumber == 1;
                        PostMessageA(host, WM_COMMAND, again ? MENU_REGISTER : MENU_EXIT, 0);
                    }
                    return 0;
                case MENU_EXIT:
                    DestroyWindow(host);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CLOSE:
            if (game.registering) {
                return 0;  // the registration's own screens end first
            }
            break;
        case WM_PAINT:
            Paint(host);
            return 0;
        case WM_DESTROY:
            WEP(0);  // three-dimensional controls off before the module goes
            PostQuitMessage(game.exitCode);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(host, message, wParam, lParam);
}

HMENU GameMenu() {
    HMENU items = CreatePopupMenu();
    AppendMenuW(items, MF_STRING, MENU_REGISTER, L"&Register\u2026");
    AppendMenuW(items, MF_SEPARATOR, 0, NULL);
    AppendMenuW(items, MF_STRING, MENU_EXIT, L"E&xit");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(items), L"&Game");
    return bar;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    game.scripted = commandLine != NULL && strstr(commandLine, "--scripted") != NULL;
    const char* pause = commandLine != NULL ? strstr(commandLine, "--pause-ms") : NULL;
    if (pause != NULL) {
        pauseMs = strtoul(pause + strlen("--pause-ms"), NULL, 10);
    }
    sendChosen = commandLine != NULL && strstr(commandLine, "--send") != NULL;
    copyChosen = commandLine != NULL && strstr(commandLine, "--copy") != NULL;
    tour = commandLine != NULL && strstr(commandLine, "--tour") != NULL;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.lpszClassName = "TallyformSampleHost";
    RegisterClassA(&windowClass);
    HWND host = CreateWindowA("TallyformSampleHost", "Starfield Skirmish", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 640, 480, NULL, GameMenu(), instance, NULL);
    if (host == NULL) {
        return 1;
    }
    ShowWindow(host, game.scripted ? SW_SHOWNORMAL : showCommand);
    UpdateWindow(host);

    Tallyform_Show3D();
    if (game.scripted) {
        PostMessageA(host, WM_COMMAND, MENU_REGISTER, 0);
    }
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
