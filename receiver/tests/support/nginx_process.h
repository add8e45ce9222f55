// A private nginx for the tests: its own configuration, logs, pid and
// temporary files in a scratch folder, on a loopback port, in the
// foreground as a child of the test.
#ifndef TALLYFORM_RECEIVER_TESTS_NGINX_PROCESS_H
#define TALLYFORM_RECEIVER_TESTS_NGINX_PROCESS_H

#include <string>
#include <sys/types.h>

class NginxProcess {
public:
    ~NginxProcess() { Stop(); }
    // Writes dir/nginx.conf around server (one server block, listening on
    // 127.0.0.1:port) and starts nginx; true once it accepts on port.
    bool Start(const std::string& dir, const std::string& server, unsigned short port, std::string* error);
    void Stop();

private:
    pid_t pid = -1;
};

// A loopback port free at the moment of asking.
unsigned short FreeLoopbackPort();

#endif
