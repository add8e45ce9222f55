// The options of tallyform-receiver and the help text made from them.
#include "option_table.h"


const OptionInfo OptionTable[] = {
    {.option = "config",
     .key = nullptr,
     .value = "FILE",
     .commands = "serve list export set-password login-link set-disclosure backup ",
     .help = "read settings from FILE first (name = value lines); options given on the command line win"},
    {.option = "listen",
     .key = "listen",
     .value = "ADDR:PORT",
     .commands = "serve ",
     .help =
         "address to take sessions on; IPv6 as [::1]:7531; port 0 picks a free one (default 127.0.0.1:7531)"},
    {.option = "db",
     .key = "database",
     .value = "FILE",
     .commands = "serve list export set-disclosure backup ",
     .help = "the SQLite file (created by serve when missing), or postgresql://USER@HOST:PORT/DATABASE "
             "(default registrations.db)"},
    {.option = "products",
     .key = "products",
     .value = "ID,ID",
     .commands = "serve ",
     .help = "product identifiers served; empty: any valid one (default)"},
    {.option = "timeout",
     .key = "timeout",
     .value = "SEC",
     .commands = "serve ",
     .help = "longest wait for one whole message, fractions allowed (default 20)"},
    {.option = "logon-timeout",
     .key = "logon-timeout",
     .value = "SEC",
     .commands = "serve ",
     .help = "longest wait for the log-on line from the connection, fractions allowed (default 5)"},
    {.option = "session-limit",
     .key = "session-limit",
     .value = "SEC",
     .commands = "serve ",
     .help = "longest a whole session may last (default 120)"},
    {.option = "max-sessions",
     .key = "max-sessions",
     .value = "N",
     .commands = "serve ",
     .help = "sessions served at once, at most what the open-file limit allows; further callers wait to be "
             "accepted (default 4096)"},
    {.option = "per-address-sessions",
     .key = "per-address-sessions",
     .value = "N",
     .commands = "serve ",
     .help = "sessions of one address (IPv6: one /64) at once, over TFRP and over HTTP(S) each; one more is "
             "answered ERR 429 or 429 at once; 0: no limit (default 8)"},
    {.option = "checksum-retries",
     .key = "checksum-retries",
     .value = "N",
     .commands = "serve ",
     .help = "ERR 411 resends allowed in one session; one more ends it (default 3)"},
    {.option = "threads",
     .key = "threads",
     .value = "N",
     .commands = "serve ",
     .help = "threads serving the sessions (default 2)"},
    {.option = "log",
     .key = "log",
     .value = "FILE",
     .commands = "serve ",
     .help = "append the log to FILE, reopened on SIGHUP; default: standard error"},
    {.option = "port-file",
     .key = "port-file",
     .value = "FILE",
     .commands = "serve login-link ",
     .help =
         "serve: write the port number to FILE once listening; login-link: where to read the console's port "
         "when it was 0 (default none)"},
    {.option = "stop-grace",
     .key = "stop-grace",
     .value = "SEC",
     .commands = "serve ",
     .help = "on SIGTERM, how long a session in the middle of a record may take to finish it (default 5)"},
    {.option = "metrics",
     .key = "metrics",
     .value = "ADDR:PORT",
     .commands = "serve ",
     .help =
         "serve /healthz and /metrics without a login on this address; a port alone means 127.0.0.1 (default off)"},
    {.option = "console",
     .key = "console",
     .value = "ADDR:PORT",
     .commands = "serve login-link ",
     .help = "serve the web console on this address (default off)"},
    {.option = "https",
     .key = "https",
     .value = "ADDR:PORT",
     .commands = "serve ",
     .help =
         "take registrations over HTTPS (POST /v1/registrations) on this address; needs tls-cert and tls-key; "
         "a port alone means 127.0.0.1 (default off)"},
    {.option = "http",
     .key = "http",
     .value = "ADDR:PORT",
     .commands = "serve ",
     .help = "take registrations over plain HTTP, for a reverse proxy in front; a port alone means 127.0.0.1 "
             "(default off)"},
    {.option = "tls-cert",
     .key = "tls-cert",
     .value = "FILE",
     .commands = "serve ",
     .help = "PEM certificate (then its chain) of the HTTPS listeners; reloaded on SIGHUP"},
    {.option = "tls-key",
     .key = "tls-key",
     .value = "FILE",
     .commands = "serve ",
     .help =
         "PEM private key of tls-cert; refused when others than its owner may read it; reloaded on SIGHUP"},
    {.option = "trusted-proxy",
     .key = "trusted-proxy",
     .value = "ADDR",
     .commands = "serve ",
     .help = "believe X-Forwarded-For from this peer's address (repeat for several proxies; default none)"},
    {.option = "console-https",
     .key = "console-https",
     .value = "ADDR:PORT",
     .commands = "serve login-link ",
     .help = "serve the web console over TLS as well, with tls-cert and tls-key; its cookie is then Secure "
             "(default off)"},
    {.option = "console-password-file",
     .key = "console-password-file",
     .value = "FILE",
     .commands = "serve set-password login-link ",
     .help = "the console password's hash (default console.password)"},
    {.option = "out",
     .key = nullptr,
     .value = "FILE",
     .commands = "export backup ",
     .help = "export: the CSV file (default standard output); backup: the copy to write"},
    {.option = "receipt",
     .key = nullptr,
     .value = "N",
     .commands = "set-disclosure ",
     .help = "the registration's receipt number"},
    {.option = "answer",
     .key = nullptr,
     .value = "yes|no|unknown",
     .commands = "set-disclosure ",
     .help = "the answer to the disclosure question"},
};
const size_t OPTION_COUNT = sizeof OptionTable / sizeof OptionTable[0];

const char* const ReceiverCommands[] = {"serve",      "list",           "export", "set-password",
                                        "login-link", "set-disclosure", "backup"};
const size_t RECEIVER_COMMAND_COUNT = sizeof ReceiverCommands / sizeof ReceiverCommands[0];

namespace {

// What each command does, in the order of ReceiverCommands.
const char* const CommandHelp[] = {
    "take registrations until SIGTERM or SIGINT (SIGHUP reopens the log)",
    "print a table of the registrations held",
    "write every registration as CSV",
    "set the console's password, read from standard input",
    "print a link that logs in to the running console once, valid for a few minutes",
    "record a registration's answer to the disclosure question",
    "copy a SQLite database consistently, also while it is being served",
};
static_assert(sizeof CommandHelp / sizeof CommandHelp[0] ==
                  sizeof ReceiverCommands / sizeof ReceiverCommands[0],
              "one line of help for each command");

bool TakenBy(const OptionInfo& row, const std::string& command) {
    return (std::string(" ") + row.commands).find(" " + command + " ") != std::string::npos;
}

}  // namespace

const OptionInfo* FindSetting(const std::string& name) {
    for (const OptionInfo& row : OptionTable) {
        if (row.key != nullptr && (name == row.key || name == row.option)) {
            return &row;
        }
    }
    return nullptr;
}

std::vector<const OptionInfo*> CommandOptions(const std::string& command) {
    std::vector<const OptionInfo*> rows;
    for (const OptionInfo& row : OptionTable) {
        if (TakenBy(row, command)) {
            rows.push_back(&row);
        }
    }
    return rows;
}

std::string UsageText() {
    const size_t width = 100;
    std::string text = "usage:\n";
    for (size_t c = 0; c < RECEIVER_COMMAND_COUNT; ++c) {
        std::string lead = std::string("  tallyform-receiver ") + ReceiverCommands[c];
        std::string line = lead;
        for (const OptionInfo* row : CommandOptions(ReceiverCommands[c])) {
            std::string item = std::string(" [--") + row->option + " " + row->value + "]";
            if (line.size() + item.size() > width) {
                text += line + "\n";
                line = std::string(lead.size(), ' ');
            }
            line += item;
        }
        text += line + "\n      " + CommandHelp[c] + "\n";
    }
    text += "options (each with a settings file name may also stand in the --config file as name = value):\n";
    for (const OptionInfo& row : OptionTable) {
        std::string head = std::string("  --") + row.option + " " + row.value;
        text += head + "\n      " + row.help;
        if (row.key != nullptr) {
            text += std::string("; in the file: ") + row.key;
        }
        text += "\n";
    }
    text += "  --help, --version\n      print this text, or the version, and exit\n";
    return text;
}
