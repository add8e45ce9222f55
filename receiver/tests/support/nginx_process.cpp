/*
 * Runs a real nginx as a child process around a server block the test supplies. Start writes a
 * complete configuration into the given folder, forks and executes nginx, then tries the port
 * until it accepts, the child ends or ten seconds pass. Stop asks the child to end and kills it
 * when it lingers. The two share the member pid: above zero it names a child that still has to be
 * stopped and reaped.
 */
#include "nginx_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "scratch.h"

namespace {

const char Nginx[] = "/usr/sbin/nginx";

// A completed connect shows that something listens on the port; the connection is dropped again
// without sending a byte.
bool Accepts(unsigned short port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// Binding to port 0 makes the kernel pick a free port, and getsockname reads back which one.
// Closing the socket gives the port up again, so it is not reserved for the caller. 0 means that
// the bind or the lookup failed.
unsigned short FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    unsigned short port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

bool NginxProcess::Start(const std::string& dir, const std::string& server, unsigned short port,
                         std::string* error) {
    if (::access(Nginx, X_OK) != 0) {
        *error = std::string(Nginx) + " is missing (Debian package nginx)";
        return false;
    }
    // Run as whoever runs the test; nginx only changes user when started as root.
    std::string conf = std::string(::geteuid() == 0 ? "user root;\n" : "") +
                       "daemon off;\nmaster_process on;\nworker_processes 1;\n"
                       "pid " +
                       dir + "/nginx.pid;\nerror_log " + dir +
                       "/error.log info;\n"
                       "events { worker_connections 64; }\n"
                       "http {\n"
                       "    access_log " +
                       dir +
                       "/access.log;\n"
                       "    client_body_temp_path " +
                       dir +
                       "/body;\n"
                       "    proxy_temp_path " +
                       dir +
                       "/proxy;\n"
                       "    fastcgi_temp_path " +
                       dir +
                       "/fastcgi;\n"
                       "    uwsgi_temp_path " +
                       dir +
                       "/uwsgi;\n"
                       "    scgi_temp_path " +
                       dir + "/scgi;\n" + server + "}\n";
    WriteWholeFile(dir + "/nginx.conf", conf);
    pid = ::fork();
    if (pid == 0) {
        execl(Nginx, Nginx, "-p", (dir + "/").c_str(), "-e", (dir + "/error.log").c_str(), "-c",
              (dir + "/nginx.conf").c_str(), static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers the child
        // inherited from the test program.
        _exit(127);
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // The child is looked at before the port, so an nginx that gave up on its configuration is
        // reported at once. waitpid has reaped it by then, hence pid returns to -1 and Stop will
        // not signal a number the system may reuse.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            *error = "nginx ended: " + ReadWholeFile(dir + "/error.log");
            return false;
        }
        if (Accepts(port)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "nginx did not listen: " + ReadWholeFile(dir + "/error.log");
    Stop();
    return false;
}

void NginxProcess::Stop() {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = -1;
}
