// The receiver's log: one line per outcome, each starting with the UTC time.
#ifndef TALLYFORM_RECEIVER_EVENT_LOG_H
#define TALLYFORM_RECEIVER_EVENT_LOG_H

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "log_limiter.h"

// The current time, UTC, ISO 8601 to the second: 2026-12-24T03:10:07Z.
std::string UtcNowIso8601();

// One line of a caller (see peer_address.h); limited: it counts against the
// caller's allowance of log lines.
struct LogLine {
    std::string caller;
    std::string text;
    bool limited = true;
};

class EventLog {
public:
    // Writes to stream (standard error when null); does not own it.
    explicit EventLog(std::FILE* stream, const LogLimits& limits = LogLimits())
        : out(stream != nullptr ? stream : stderr), limiter(limits) {}
    // Writes "<time> <text>" as one line, whole, from any thread.
    void Write(const std::string& text);
    // Writes to stream from now on (a reopened log file); returns the file
    // written to before, no longer in use.
    std::FILE* Replace(std::FILE* stream);
    // The same for a line caused by a caller: beyond the caller's allowance
    // it is suppressed and counted.
    void WriteFrom(const std::string& caller, const std::string& text);
    // Several lines in one write (a batch of stored records).
    void WriteLines(const std::vector<LogLine>& lines);
    // Writes how many lines each caller had suppressed since the last report.
    void ReportSuppressed();

private:
    void Append(const std::string& time, const std::string& text, std::string* batch);
    void Put(const std::string& text);

    std::FILE* out;
    std::mutex mutex;
    LogLimiter limiter;  // guarded by mutex
};

#endif
