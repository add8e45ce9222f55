// The log file the receiver appends to, reopened by name on SIGHUP so that
// logrotate can move it away.
#ifndef TALLYFORM_RECEIVER_LOG_FILE_H
#define TALLYFORM_RECEIVER_LOG_FILE_H

#include <cstdio>
#include <string>

class EventLog;

class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens filePath for appending (created when missing). False with a reason.
    bool Open(const std::string& filePath, std::string* error);
    // The open file; null when none was opened.
    std::FILE* Get() const { return file; }
    // Opens the path anew and hands the new file to log; the old one is
    // closed once no line is being written to it. When the path cannot be
    // opened, log keeps the old file and says so.
    void Reopen(EventLog& log);

private:
    std::string path;
    std::FILE* file = nullptr;
};

#endif
