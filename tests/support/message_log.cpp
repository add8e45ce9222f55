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
            log->running_.push_back(log->entries_.size());
            log->entries_.push_back(entry);
        }
        return CallNextHookEx(NULL, code, wParam, lParam);
    }

    static LRESULT CALLBACK After(int code, WPARAM wParam, LPARAM lParam) {
        MessageLog* log = currentLog;
        if (code == HC_ACTION && log != nullptr) {
            const CWPRETSTRUCT* done = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
            // The innermost running entry of this window and message (a
            // procedure the hooks saw start).
            for (size_t i = log->running_.size(); i-- > 0;) {
                LoggedMessage& entry = log->entries_[log->running_[i]];
                if (entry.window == done->hwnd && entry.message == done->message) {
                    entry.result = done->lResult;
                    entry.returned = true;
                    entry.focusAfter = GetFocus();
                    entry.focusAfterId = entry.focusAfter != NULL ? GetDlgCtrlID(entry.focusAfter) : 0;
                    entry.focusAfterRoot =
                        entry.focusAfter != NULL ? GetAncestor(entry.focusAfter, GA_ROOT) : NULL;
                    entry.end = log->entries_.size();
                    log->running_.erase(log->running_.begin() + static_cast<std::ptrdiff_t>(i),
                                        log->running_.end());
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
    before_ = SetWindowsHookExA(WH_CALLWNDPROC, MessageLogHooks::Before, NULL, GetCurrentThreadId());
    after_ = SetWindowsHookExA(WH_CALLWNDPROCRET, MessageLogHooks::After, NULL, GetCurrentThreadId());
}

MessageLog::~MessageLog() {
    if (before_ != NULL) {
        UnhookWindowsHookEx(before_);
    }
    if (after_ != NULL) {
        UnhookWindowsHookEx(after_);
    }
    if (currentLog == this) {
        currentLog = nullptr;
    }
}

bool MessageLog::Ok() const { return currentLog == this && before_ != NULL && after_ != NULL; }

const LoggedMessage* MessageLog::First(HWND window, UINT message) const {
    for (const LoggedMessage& entry : entries_) {
        if (entry.window == window && entry.message == message) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<LoggedMessage> MessageLog::SentDuring(const LoggedMessage& entry, HWND window,
                                                  UINT message) const {
    std::vector<LoggedMessage> found;
    const size_t begin = static_cast<size_t>(&entry - entries_.data()) + 1;
    const size_t end = entry.returned ? entry.end : entries_.size();
    for (size_t i = begin; i < end && i < entries_.size(); ++i) {
        const LoggedMessage& inner = entries_[i];
        if (inner.message == message && (inner.window == window || inner.root == window)) {
            found.push_back(inner);
        }
    }
    return found;
}
