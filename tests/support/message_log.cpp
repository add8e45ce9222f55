#include "message_log.h"

#include <cstddef>

namespace {

// The hooks have no context of their own: the log of this thread.
thread_local MessageLog* currentLog = nullptr;

}  // namespace

struct MessageLogHooks {
    static LRESULT CALLBACK Before(int code, WPARAM wParam, LPARAM lParam) {
        MessageLog* log = currentLog;
        if (code == HC_ACTION && log != nullptr) {
            const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
            LoggedMessage entry = {sent->hwnd,
                                   GetAncestor(sent->hwnd, GA_ROOT),
                                   sent->message,
                                   sent->wParam,
                                   sent->lParam,
                                   0,
                                   false,
                                   NULL,
                                   0,
                                   NULL,
                                   0};
            log->running.push_back(log->entries.size());
            log->entries.push_back(entry);
        }
        return CallNextHookEx(NULL, code, wParam, lParam);
    }

    static LRESULT CALLBACK After(int code, WPARAM wParam, LPARAM lParam) {
        MessageLog* log = currentLog;
        if (code == HC_ACTION && log != nullptr) {
            const CWPRETSTRUCT* done = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
            // The innermost running entry of this window and message (a
            // procedure the hooks saw start).
            for (size_t i = log->running.size(); i-- > 0;) {
                LoggedMessage& entry = log->entries[log->running[i]];
                if (entry.window == done->hwnd && entry.message == done->message) {
                    entry.result = done->lResult;
                    entry.returned = true;
                    entry.focusAfter = GetFocus();
                    entry.focusAfterId = entry.focusAfter != NULL ? GetDlgCtrlID(entry.focusAfter) : 0;
                    entry.focusAfterRoot =
                        entry.focusAfter != NULL ? GetAncestor(entry.focusAfter, GA_ROOT) : NULL;
                    entry.end = log->entries.size();
                    log->running.erase(log->running.begin() + static_cast<std::ptrdiff_t>(i),
                                       log->running.end());
                    break;
                }
            }
        }
        return CallNextHookEx(NULL, code, wParam, lParam);
    }
};

MessageLog::MessageLog() {
    if (currentLog != nullptr) {
        return;  // one at a time; ok() tells
    }
    currentLog = this;
    before = SetWindowsHookExA(WH_CALLWNDPROC, MessageLogHooks::Before, NULL, GetCurrentThreadId());
    after = SetWindowsHookExA(WH_CALLWNDPROCRET, MessageLogHooks::After, NULL, GetCurrentThreadId());
}

MessageLog::~MessageLog() {
    if (before != NULL) {
        UnhookWindowsHookEx(before);
    }
    if (after != NULL) {
        UnhookWindowsHookEx(after);
    }
    if (currentLog == this) {
        currentLog = nullptr;
    }
}

bool MessageLog::Ok() const { return currentLog == this && before != NULL && after != NULL; }

const LoggedMessage* MessageLog::First(HWND window, UINT message) const {
    for (const LoggedMessage& entry : entries) {
        if (entry.window == window && entry.message == message) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<LoggedMessage> MessageLog::SentDuring(const LoggedMessage& entry, HWND window,
                                                  UINT message) const {
    std::vector<LoggedMessage> found;
    const size_t begin = static_cast<size_t>(&entry - entries.data()) + 1;
    const size_t end = entry.returned ? entry.end : entries.size();
    for (size_t i = begin; i < end && i < entries.size(); ++i) {
        const LoggedMessage& inner = entries[i];
        if (inner.message == message && (inner.window == window || inner.root == window)) {
            found.push_back(inner);
        }
    }
    return found;
}
