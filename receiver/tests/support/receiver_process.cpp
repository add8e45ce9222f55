/*
 * Runs the receiver binary as a child process and follows it through pipes, signals and its exit
 * status. Spawn forks with the output redirected and WaitFor reaps with a deadline;
 * RunReceiverProgram uses both to collect what a short command prints, while ReceiverProcess keeps
 * a serving child between Start and Stop. Start has to succeed before the port means anything, and
 * text read beyond its first line waits in pending for NextLine.
 */
#include "receiver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the child's pid and hands the caller the read ends of its output. With err null the
// child keeps the test's own standard error.
pid_t Spawn(const std::vector<std::string>& args, int* out, int* err, long fileSizeLimit = 0) {
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (pipe(outPipe) != 0 || (err != nullptr && pipe(errPipe) != 0)) {
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (fileSizeLimit > 0) {
            // A write past the limit then fails as on a full disk.
            rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
            // By default SIGXFSZ would end the process. Ignored, which exec preserves, it lets the
            // write return EFBIG to the program.
            signal(SIGXFSZ, SIG_IGN);
        }
        dup2(outPipe[1], 1);
        if (err != nullptr) {
            dup2(errPipe[1], 2);
        }
        close(outPipe[0]);
        close(outPipe[1]);
        if (err != nullptr) {
            close(errPipe[0]);
            close(errPipe[1]);
        }
        std::vector<char*> argv;
        static std::string program = TALLYFORM_RECEIVER_BINARY;
        argv.push_back(&program[0]);
        // argv needs writable pointers, so they point into a copy that lives until execv replaces
        // the process.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) {
            argv.push_back(&a[0]);
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end: while that is open, read never reports the
    // end of the output, even after the child is gone.
    close(outPipe[1]);
    *out = outPipe[0];
    if (err != nullptr) {
        close(errPipe[1]);
        *err = errPipe[0];
    }
    return pid;
}

// Polls so that a deadline can be kept. -1 covers a child ended by a signal and one killed here
// for being late; both have been reaped, so the pid must not be used afterwards.
int WaitFor(pid_t pid, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

CommandResult RunReceiverProgram(const std::vector<std::string>& args, int timeoutMs) {
    CommandResult result;
    int out = -1;
    int err = -1;
    pid_t pid = Spawn(args, &out, &err);
    if (pid < 0) {
        return result;
    }
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    // Both pipes are drained together. If only one were read, a child filling the other would
    // block and never end.
    while (open > 0 && Clock::now() < end) {
        if (poll(fds, 2, 100) <= 0) {
            continue;
        }
        for (pollfd& p : fds) {
            // A hang-up also leads to read, which first yields the bytes still in the pipe and
            // then 0. The stream is then retired with fd -1, an entry poll skips.
            if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                ssize_t n = read(p.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(p.fd);
                    p.fd = -1;
                    --open;
                } else {
                    (&p == &fds[0] ? result.out : result.err).append(buffer, static_cast<size_t>(n));
                }
            }
        }
    }
    for (pollfd& p : fds) {
        if (p.fd >= 0) {
            close(p.fd);
        }
    }
    // Reading and waiting share one deadline. With no time left WaitFor gets 0 and still checks
    // once before it kills.
    result.status = WaitFor(
        pid,
        std::max(0, static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count())));
    return result;
}

ReceiverProcess::~ReceiverProcess() {
    if (pid > 0) {
        // A test that leaves early thus leaves no receiver running behind it.
        Stop(SIGKILL, 2000);
    }
}

bool ReceiverProcess::Start(const std::vector<std::string>& args, long fileSizeLimit) {
    std::vector<std::string> all = {"serve"};
    all.insert(all.end(), args.begin(), args.end());
    pid = Spawn(all, &childStdout, nullptr, fileSizeLimit);
    if (pid < 0) {
        return false;
    }
    auto end = Clock::now() + std::chrono::seconds(10);
    std::string text;
    while (text.find('\n') == std::string::npos && Clock::now() < end) {
        pollfd p = {childStdout, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        ssize_t n = read(childStdout, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    size_t newline = text.find('\n');
    if (newline == std::string::npos) {
        return false;
    }
    line = text.substr(0, newline);
    // One read may bring more than the first line; the rest would be lost to NextLine if it were
    // not kept.
    pending = text.substr(newline + 1);
    static const char prefix[] = "listening on 127.0.0.1:";
    if (line.compare(0, sizeof prefix - 1, prefix) != 0) {
        return false;
    }
    port = static_cast<unsigned short>(std::atoi(line.c_str() + sizeof prefix - 1));
    return port != 0;
}

std::string ReceiverProcess::NextLine(int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pending.find('\n') == std::string::npos && childStdout >= 0 && Clock::now() < end) {
        pollfd p = {childStdout, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        char buffer[256];
        ssize_t n = read(childStdout, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
    size_t newline = pending.find('\n');
    // A line still without its newline stays in pending, so a later call can complete it.
    if (newline == std::string::npos) {
        return std::string();
    }
    std::string next = pending.substr(0, newline);
    pending.erase(0, newline + 1);
    return next;
}

void ReceiverProcess::Signal(int signal) {
    if (pid > 0) {
        kill(pid, signal);
    }
}

int ReceiverProcess::Stop(int signal, int timeoutMs) {
    if (pid <= 0) {
        return -1;
    }
    kill(pid, signal);
    int status = WaitFor(pid, timeoutMs);
    // The child is reaped, so a second Stop, or the destructor, finds nothing to signal.
    pid = -1;
    if (childStdout >= 0) {
        close(childStdout);
        childStdout = -1;
    }
    return status;
}
