// A game's main window with the registration card in it: the Game menu's
// Register... command runs a registration, Exit ends the game. The game
// keeps its own totals of the registrations' counters in totals.txt beside
// the executable: read when the game starts (a static object's constructor)
// and written when it ends (that object's destructor), with the C runtime's
// files.
//
// The same source builds with MinGW-w64 and in the MSVC convention
// (clang-cl with Wine's headers, or MSVC itself); see docs/host-guide.md.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "tallyform.h"

namespace {

// Menu commands of the game window.
enum { MENU_REGISTER = 1001, MENU_EXIT = 1002 };

const char WindowClassName[] = "TallyformGameHost";

// What the game keeps across runs: the sums of every call's counters, and
// whether a registration was ever delivered.
class SavedTotals {
public:
    SavedTotals() : timesRegistered(0), timesBypassed(0), timesRun(0), isRegistered(0) {
        char path[MAX_PATH];
        if (!FilePath(path, sizeof path)) {
            return;
        }
        FILE* file = fopen(path, "r");
        if (file == NULL) {
            return;
        }
        if (fscanf(file, "timesRegistered=%lu timesBypassed=%lu timesRun=%lu registered=%ld",
                   &timesRegistered, &timesBypassed, &timesRun, &isRegistered) != 4) {
            timesRegistered = timesBypassed = timesRun = 0;
            isRegistered = 0;
        }
        fclose(file);
    }

    ~SavedTotals() {
        char path[MAX_PATH];
        if (!FilePath(path, sizeof path)) {
            return;
        }
        FILE* file = fopen(path, "w");
        if (file == NULL) {
            return;
        }
        fprintf(file, "timesRegistered=%lu timesBypassed=%lu timesRun=%lu registered=%ld\n", timesRegistered,
                timesBypassed, timesRun, isRegistered);
        fclose(file);
    }

    // Adds the outcome of one call: its counters describe that call alone.
    void Add(const RegCounters& counters, LONG registered) {
        timesRegistered += counters.timesRegistered;
        timesBypassed += counters.timesBypassed;
        timesRun += counters.timesRun;
        if (registered != 0) {
            isRegistered = 1;
        }
    }

    void Describe(char* text, size_t bytes) const {
        _snprintf(text, bytes - 1, "%s. Registrations: %lu, put off: %lu, runs: %lu.",
                  isRegistered ? "Registered" : "Not registered", timesRegistered, timesBypassed, timesRun);
        text[bytes - 1] = '\0';
    }

private:
    // totals.txt in the executable's folder.
    static bool FilePath(char* path, size_t bytes) {
        DWORD length = GetModuleFileNameA(NULL, path, static_cast<DWORD>(bytes));
        if (length == 0 || length >= bytes) {
            return false;
        }
        char* slash = strrchr(path, '\\');
        char* end = slash != NULL ? slash + 1 : path;
        const char name[] = "totals.txt";
        if (static_cast<size_t>(end - path) + sizeof name > bytes) {
            return false;
        }
        memcpy(end, name, sizeof name);
        return true;
    }

    unsigned long timesRegistered;
    unsigned long timesBypassed;
    unsigned long timesRun;
    long isRegistered;
};

SavedTotals totals;
bool registering = false;

void Register(HWND window) {
    if (registering) {
        return;  // one registration at a time
    }
    registering = true;
    EnableMenuItem(GetMenu(window), MENU_REGISTER, MF_BYCOMMAND | MF_GRAYED);
    RegCounters counters;
    LONG registered = 0;
    if (Tallyform_Register(window, 0, 1, 0, &counters, &registered) == 0) {
        totals.Add(counters, registered);
    }
    EnableMenuItem(GetMenu(window), MENU_REGISTER, MF_BYCOMMAND | MF_ENABLED);
    registering = false;
    InvalidateRect(window, NULL, TRUE);
}

LRESULT CALLBACK GameWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == MENU_REGISTER) {
                Register(window);
                return 0;
            }
            if (LOWORD(wParam) == MENU_EXIT) {
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            char text[160];
            totals.Describe(text, sizeof text);
            RECT area;
            GetClientRect(window, &area);
            DrawTextA(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HMENU GameMenu() {
    HMENU game = CreatePopupMenu();
    AppendMenuA(game, MF_STRING, MENU_REGISTER, "&Register...");
    AppendMenuA(game, MF_SEPARATOR, 0, NULL);
    AppendMenuA(game, MF_STRING, MENU_EXIT, "E&xit");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game), "&Game");
    return bar;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = GameWindow;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = WindowClassName;
    if (RegisterClassA(&windowClass) == 0) {
        return 1;
    }
    Tallyform_Show3D();  // once, optional: three-dimensional controls on the screens
    HWND window = CreateWindowA(WindowClassName, "Starfield Skirmish", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 480, 320, NULL, GameMenu(), instance, NULL);
    if (window == NULL) {
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    WEP(0);  // before the game ends
    return static_cast<int>(message.wParam);
}
