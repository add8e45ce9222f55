// What the receiver does on SIGHUP: each part that holds something to be
// reopened or reloaded (the log file, a certificate) adds its action here.
#ifndef TALLYFORM_RECEIVER_HANGUP_ACTIONS_H
#define TALLYFORM_RECEIVER_HANGUP_ACTIONS_H

#include <functional>
#include <mutex>
#include <vector>

class HangupActions {
public:
    // Adds an action; they run in the order added. An action reports its own
    // failure (in the log) and keeps what it had.
    void Add(std::function<void()> action);
    // Runs every action, on the calling thread.
    void Run();

private:
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
};

#endif
