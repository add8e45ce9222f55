// Opening and reopening the log file.
#include "log_file.h"

#include <cerrno>
#include <cstring>

#include "event_log.h"

LogFile::~LogFile() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool LogFile::Open(const std::string& filePath, std::string* error) {
    std::FILE* f = std::fopen(filePath.c_str(), "a");
    if (f == nullptr) {
        *error = "cannot open the log " + filePath + ": " + std::strerror(errno);
        return false;
    }
    path = filePath;
    file = f;
    return true;
}

void LogFile::Reopen(EventLog& log) {
    if (file == nullptr) {
        return;  // the log goes to standard error: nothing to reopen
    }
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) {
        log.Write("cannot reopen the log " + path + ": " + std::strerror(errno) +
                  "; still writing to the old file");
        return;
    }
    std::fclose(log.Replace(f));
    file = f;
    log.Write("log reopened");
}
