// One line per event, written whole and flushed.
#include "event_log.h"

#include <ctime>

std::string UtcNowIso8601() {
    std::time_t now = std::time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void EventLog::Write(const std::string& text) {
    std::string line = UtcNowIso8601() + " " + text + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

std::FILE* EventLog::Replace(std::FILE* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::FILE* old = out_;
    out_ = out != nullptr ? out : stderr;
    return old;
}
