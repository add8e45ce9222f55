// The problem screen: the support library's error code in words, with
// Retry, Print and Register Later.

#include "delivery/transmission.h"
#include "delivery/transmission_procs.h"
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"
#include "text/append_text.h"

enum { PROBLEM_MESSAGE_BYTES = 64 };

namespace {

struct ProblemText {
    LONG code;
    const char* message;
};

// Codes of TalySendFile that have words of their own; 102 and every code
// not listed are a generic error.
const ProblemText ProblemTexts[] = {
    {DOVIRIR_ERR_FILE_IO, "File I/O error."},
    {DOVIRIR_ERR_NO_COM_PORTS, "Cannot find COM ports."},
    {DOVIRIR_ERR_NO_MODEM, "Cannot find a modem."},
    {DOVIRIR_ERR_MEMORY, "Memory allocation error."},
    {DOVIRIR_ERR_CONNECT, "Can't connect to server."},
    {DOVIRIR_ERR_LOGON, "Can't log on to server."},
    {DOVIRIR_ERR_TRANSMIT, "Can't transmit to server."},
    {DOVIRIR_ERR_HANG_UP, "Can't hang up the phone."},
    {DOVIRIR_ERR_USER_ABORT, "User Abort."},
};
const char GenericProblemText[] = "Generic error.";

const char* ProblemTextOf(LONG code) {
    for (const ProblemText& row : ProblemTexts) {
        if (row.code == code) {
            return row.message;
        }
    }
    return GenericProblemText;
}

}  // namespace

namespace {

void InitProblem(HWND screen, LPARAM message) {
    SetDlgItemTextA(screen, IDC_MESSAGE, reinterpret_cast<const char*>(message));
}

// The message is the creation parameter; the dialog manager focuses Retry,
// the first tab stop and the default button.
const ScreenDesc ProblemScreenDesc = {
    0, 0, 0, 0, {ID_SEND, ID_PRINT, ID_REGISTER_LATER}, ID_REGISTER_LATER, InitProblem, NULL,
};

}  // namespace

INT_PTR CALLBACK ProblemProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunScreenProc(&ProblemScreenDesc, screen, message, wParam, lParam);
}

int ShowProblem(HWND owner, LONG errorCode, RegRecord* record) {
    // The screen is modal: the message lives as long as it does.
    char problemMessage[PROBLEM_MESSAGE_BYTES] = {0};
    BoundedText out;
    TextStart(&out, problemMessage, sizeof problemMessage);
    TextAppend(&out, ProblemTextOf(errorCode));
    return RunScreen(owner, record, DLG_PROBLEM, ProblemProc, reinterpret_cast<LPARAM>(problemMessage));
}
