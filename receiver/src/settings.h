// The receiver's settings: defaults, the settings file and the command line.
#ifndef TALLYFORM_RECEIVER_SETTINGS_H
#define TALLYFORM_RECEIVER_SETTINGS_H

#include <string>
#include <vector>

#include "web_settings.h"

struct ReceiverSettings {
    std::string listenHost = "127.0.0.1";  // loopback unless told otherwise
    unsigned short listenPort = 7531;      // 0: any free port
    std::string database = "registrations.db";
    std::vector<std::string> products;  // allowed product identifiers; empty: any
    long timeoutMs = 20000;             // longest wait for one whole message
    long logonTimeoutMs = 5000;         // longest wait for the log-on line
    long sessionLimitMs = 120000;       // longest a whole session may last
    int maxSessions = 4096;             // sessions served at once; more wait to be accepted
    int perAddressSessions = 8;         // sessions of one address at once; 0: no limit
    int checksumRetries = 3;            // ERR 411 resends allowed in one session
    int threads = 2;                    // threads serving the sessions
    std::string logFile;                // empty: standard error
    std::string portFile;               // written with the port once listening
    // The web console: off unless an address is given.
    bool consoleEnabled = false;
    std::string consoleHost = "127.0.0.1";
    unsigned short consolePort = 7532;
    std::string consolePasswordFile = "console.password";
    WebSettings web;  // HTTP(S) listeners and TLS
    // SIGTERM: how long a session in the middle of a record may go on.
    long stopGraceMs = 5000;
    // /healthz and /metrics: off unless an address is given.
    bool metricsEnabled = false;
    std::string metricsHost = "127.0.0.1";
    unsigned short metricsPort = 0;
};

// Parses "HOST:PORT" (an IPv4 address, or an IPv6 address in brackets).
bool ParseListenAddress(const std::string& text, std::string* host, unsigned short* port, std::string* error);

// Applies one setting by its name (as in the settings file: listen,
// database, products, timeout, logon-timeout, session-limit, max-sessions,
// per-address-sessions, checksum-retries, threads, log, port-file, console,
// console-password-file, stop-grace, metrics, and the web settings of
// web_settings.h; every name is a row of the option table).
// A database setting of
// postgresql://... or postgres://... chooses PostgreSQL, anything else is a
// SQLite file. False with a reason for an unknown name or a bad value.
bool ApplySetting(ReceiverSettings* settings, const std::string& name, const std::string& value,
                  std::string* error);

// Reads a settings file: "name = value" lines, '#' or ';' comments (a whole
// line, or after a space or tab at the end of a value), an optional
// "[receiver]" section header. False with a reason naming the line.
bool LoadSettingsFile(ReceiverSettings* settings, const std::string& path, std::string* error);

#endif
