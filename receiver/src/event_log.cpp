// One line per event, written whole and flushed.
#include "event_log.h"

#include <chrono>
#include <ctime>

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Stamps event texts with the time and writes them to one shared stream.
std::string UtcNowIso8601() {
    std::time_t now = std::time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void EventLog::Append(const std::string& time, const std::string& text, std::string* batch) {
    batch->append(time);
    batch->push_back(' ');
    batch->append(text);
    batch->push_back('\n');
}

// Under mutex: writes the lines and flushes.
void EventLog::Put(const std::string& lines) {
    if (!lines.empty()) {
        std::fwrite(lines.data(), 1, lines.size(), out);
        std::fflush(out);
    }
}

void EventLog::Write(const std::string& text) {
    std::string line;
    Append(UtcNowIso8601(), text, &line);
    std::lock_guard<std::mutex> lock(mutex);
    Put(line);
}

void EventLog::WriteFrom(const std::string& caller, const std::string& text) {
    LogLine line;
    line.caller = caller;
    line.text = text;
    WriteLines({line});
}

void EventLog::WriteLines(const std::vector<LogLine>& lines) {
    std::string time = UtcNowIso8601();
    int64_t now = NowMs();
    std::string batch;
    std::lock_guard<std::mutex> lock(mutex);
    for (const LogLine& l : lines) {
        std::string report;
        if (l.limited && !limiter.Allow(l.caller, now, &report)) {
            continue;
        }
        if (!report.empty()) {
            Append(time, report, &batch);
        }
        Append(time, l.text, &batch);
    }
    Put(batch);
}

void EventLog::ReportSuppressed() {
    std::string time = UtcNowIso8601();
    std::string batch;
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& report : limiter.TakeReports(NowMs())) {
        Append(time, report, &batch);
    }
    Put(batch);
}

std::FILE* EventLog::Replace(std::FILE* stream) {
    std::lock_guard<std::mutex> lock(mutex);
    std::FILE* old = out;
    out = stream != nullptr ? stream : stderr;
    return old;
}
