// The receiver's log: one line per outcome, each starting with the UTC time.
#ifndef TALLYFORM_RECEIVER_EVENT_LOG_H
#define TALLYFORM_RECEIVER_EVENT_LOG_H

#include <cstdio>
#include <mutex>
#include <string>

// The current time, UTC, ISO 8601 to the second: 2026-12-24T03:10:07Z.
std::string UtcNowIso8601();

class EventLog {
public:
    // Writes to out (standard error when null); does not own it.
    explicit EventLog(std::FILE* out) : out_(out != nullptr ? out : stderr) {}
    // Writes "<time> <text>" as one line, whole, from any thread.
    void Write(const std::string& text);
    // Writes to out from now on (a reopened log file); returns the file
    // written to before, no longer in use.
    std::FILE* Replace(std::FILE* out);

private:
    std::FILE* out_;
    std::mutex mutex_;
};

#endif
