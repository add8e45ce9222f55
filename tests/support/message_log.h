// Records the messages that this thread sends to window procedures while
// the log lives, each with what its procedure returned and where the focus
// was then: for tests of what a screen does in answer to one message (on
// WM_INITDIALOG, which control it focuses and what it reports to the
// dialog manager). Messages posted and dispatched from a queue are not
// recorded, only sent ones (SendMessage, and those the system sends, such as
// WM_INITDIALOG, WM_SETFOCUS, WM_NEXTDLGCTL).
#ifndef TALLYFORM_TESTS_MESSAGE_LOG_H
#define TALLYFORM_TESTS_MESSAGE_LOG_H

#include <windows.h>

#include <vector>

struct LoggedMessage {
    HWND window;
    HWND root;  // window's top-level window when it was sent
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;       // what the window procedure returned
    bool returned;        // false while the procedure still runs
    HWND focusAfter;      // the focused window when the procedure returned,
    int focusAfterId;     // its control id then (0 for none)
    HWND focusAfterRoot;  // and its top-level window then
    size_t end;           // index of the first entry sent after it returned:
                          // the entries between are those sent while it ran
};

// One log at a time per thread; it hooks the thread's window procedure
// calls from construction to destruction.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    bool Ok() const;
    const std::vector<LoggedMessage>& Entries() const { return entries; }

    // The first entry of message sent to window, or null.
    const LoggedMessage* First(HWND window, UINT message) const;
    // The entries of message sent to the top-level window or any window in it
    // while entry's procedure ran, in order.
    std::vector<LoggedMessage> SentDuring(const LoggedMessage& entry, HWND window, UINT message) const;

private:
    friend struct MessageLogHooks;
    std::vector<LoggedMessage> entries;
    std::vector<size_t> running;  // entries whose procedures have not returned, innermost last
    HHOOK before = NULL;
    HHOOK after = NULL;
};

#endif
