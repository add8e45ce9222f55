/* Plays the player of the kit's game host (examples/game-host) from a
 * process of its own, with the window messages a person's mouse and keyboard
 * would cause: it chooses Game > Register..., goes through welcome, the
 * details form (the six required fields), hardware and method, chooses Send,
 * leaves the outside-line screen (no prefix) and the success screen with
 * Continue, and then chooses Game > Exit.
 * Each screen it acts on is written to standard output ("screen: <name>");
 * it ends with status 0 when the registration reached the success screen.
 *
 *   game_driver.exe <seconds> <last name>
 *
 * gives up after that many seconds; the last name is typed into the form
 * (the receiver keeps one record of the same person).
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

/* The game's window class and menu commands (examples/game-host). */
#define GAME_CLASS "TallyformGameHost"
#define MENU_REGISTER 1001
#define MENU_EXIT 1002

/* Control ids of the registration's screens. */
#define ID_SEND 123
#define ID_PROBLEM_MESSAGE 141
#define ID_PREFIX 143
#define ID_CONTINUE 145
#define ID_REGISTER_NOW 161
#define ID_REGISTER_LATER 162
#define ID_METHOD_TEXT 166
#define ID_INTERNET 101
#define ID_SOUND_BLASTER 200

static struct {
    int id;
    const char* text;
} RequiredFields[] = {
    {102, "Anne"},        {103, NULL /* the last name argument */},
    {106, "12 Main St."}, {108, "Fairhaven"},
    {109, "OR"},          {110, "97555"},
};

static HWND FoundDialog;

static BOOL CALLBACK FindInputDialog(HWND window, LPARAM unused) {
    char className[16];
    (void)unused;
    if (GetClassNameA(window, className, sizeof className) > 0 && lstrcmpA(className, "#32770") == 0 &&
        IsWindowVisible(window) && IsWindowEnabled(window)) {
        FoundDialog = window;
        return FALSE;
    }
    return TRUE;
}

/* The dialog of the game's thread that takes input, or NULL. */
static HWND InputDialog(DWORD thread) {
    FoundDialog = NULL;
    EnumThreadWindows(thread, FindInputDialog, 0);
    return FoundDialog;
}

static void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

static int Has(HWND dialog, int id) { return GetDlgItem(dialog, id) != NULL; }

/* Acts on the screen and names it; "" for a window left alone (the status
 * window while the registration is sent). */
static const char* Act(HWND dialog) {
    size_t i;
    if (Has(dialog, ID_PROBLEM_MESSAGE) && Has(dialog, ID_REGISTER_LATER)) {
        Press(dialog, ID_REGISTER_LATER);
        return "problem";
    }
    if (Has(dialog, ID_METHOD_TEXT)) {
        Press(dialog, ID_SEND);
        return "method";
    }
    if (Has(dialog, RequiredFields[0].id)) {
        for (i = 0; i < sizeof RequiredFields / sizeof RequiredFields[0]; ++i) {
            SendMessageA(GetDlgItem(dialog, RequiredFields[i].id), WM_SETTEXT, 0,
                         (LPARAM)RequiredFields[i].text);
        }
        Press(dialog, ID_REGISTER_NOW);
        return Has(dialog, ID_INTERNET) ? "details" : "required";
    }
    if (Has(dialog, ID_SOUND_BLASTER)) {
        Press(dialog, IDOK);
        return "hardware";
    }
    if (Has(dialog, ID_REGISTER_NOW) && Has(dialog, ID_REGISTER_LATER)) {
        Press(dialog, ID_REGISTER_NOW);
        return "welcome";
    }
    if (Has(dialog, ID_PREFIX) && Has(dialog, ID_CONTINUE)) {
        Press(dialog, ID_CONTINUE);
        return "outside";
    }
    if (Has(dialog, ID_CONTINUE)) {
        Press(dialog, ID_CONTINUE);
        return "success";
    }
    return "";
}

int main(int argc, char** argv) {
    DWORD limit = (DWORD)(argc > 1 ? atoi(argv[1]) : 60) * 1000;
    DWORD start = GetTickCount();
    HWND game = NULL;
    HWND handled = NULL;
    DWORD handledAt = 0;
    DWORD thread;
    int succeeded = 0;
    DWORD quietSince = 0;

    RequiredFields[1].text = argc > 2 ? argv[2] : "Marie";
    while ((game = FindWindowA(GAME_CLASS, NULL)) == NULL) {
        if (GetTickCount() - start > limit) {
            printf("no game window\n");
            return 3;
        }
        Sleep(100);
    }
    thread = GetWindowThreadProcessId(game, NULL);
    PostMessageA(game, WM_COMMAND, MENU_REGISTER, 0);

    while (GetTickCount() - start < limit) {
        HWND dialog = InputDialog(thread);
        Sleep(100);
        if (dialog == NULL) {
            /* The registration is over once no screen has come for a while. */
            if (succeeded) {
                if (quietSince == 0) {
                    quietSince = GetTickCount();
                } else if (GetTickCount() - quietSince > 1500) {
                    PostMessageA(game, WM_COMMAND, MENU_EXIT, 0);
                    return 0;
                }
            }
            continue;
        }
        quietSince = 0;
        /* A screen is acted on once, and again when a press was lost. */
        if (dialog == handled && GetTickCount() - handledAt < 3000) {
            continue;
        }
        {
            const char* name = Act(dialog);
            if (name[0] != '\0') {
                char caption[96] = "";
                GetWindowTextA(dialog, caption, sizeof caption);
                printf("screen: %s: %s\n", name, caption);
                fflush(stdout);
                handled = dialog;
                handledAt = GetTickCount();
                if (lstrcmpA(name, "success") == 0) {
                    succeeded = 1;
                }
                if (lstrcmpA(name, "problem") == 0) {
                    PostMessageA(game, WM_COMMAND, MENU_EXIT, 0);
                    return 1;
                }
            }
        }
    }
    printf("timed out\n");
    PostMessageA(game, WM_COMMAND, MENU_EXIT, 0);
    return 2;
}
