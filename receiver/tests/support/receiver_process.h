// The tallyform-receiver program run as its own process by a test.
#ifndef TALLYFORM_RECEIVER_TESTS_RECEIVER_PROCESS_H
#define TALLYFORM_RECEIVER_TESTS_RECEIVER_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

struct CommandResult {
    int status = -1;  // exit status; -1 when it did not end normally in time
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the program with args to its end (at most timeoutMs).
CommandResult RunReceiverProgram(const std::vector<std::string>& args, int timeoutMs = 10000);

class ReceiverProcess {
public:
    ~ReceiverProcess();
    // Starts "tallyform-receiver serve" with args and waits for its
    // "listening on 127.0.0.1:PORT" line. fileSizeLimit: when not 0, no
    // file of the program may grow beyond so many bytes (a disk that fills).
    bool Start(const std::vector<std::string>& args, long fileSizeLimit = 0);
    unsigned short Port() const { return port; }
    const std::string& ListeningLine() const { return line; }
    // The next line the program prints after the listening line (without
    // its newline); empty when none comes within timeoutMs.
    std::string NextLine(int timeoutMs = 5000);
    // Sends the signal without waiting.
    void Signal(int signal);
    // Sends the signal and waits for the exit status (-1 when it does not
    // end within timeoutMs; it is then killed).
    int Stop(int signal, int timeoutMs = 5000);

private:
    pid_t pid = -1;
    int childStdout = -1;
    std::string pending;  // printed after the last line taken
    unsigned short port = 0;
    std::string line;
};

#endif
