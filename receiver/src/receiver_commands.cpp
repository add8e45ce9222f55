// Command line of tallyform-receiver.
#include "receiver_commands.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <termios.h>
#include <unistd.h>

#include "console_auth.h"
#include "console_server.h"
#include "event_log.h"
#include "postgres_store.h"
#include "receiver_server.h"
#include "settings.h"
#include "store_open.h"
#include "store_reports.h"
#include "web_listeners.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  tallyform-receiver serve [--listen ADDR:PORT] [--db FILE] [--products ID,ID]\n"
    "                           [--timeout SEC] [--session-limit SEC] [--max-sessions N]\n"
    "                           [--threads N] [--log FILE] [--port-file FILE] [--config FILE]\n"
    "                           [--console ADDR:PORT] [--console-password-file FILE]\n"
    "                           [--https ADDR:PORT] [--http ADDR:PORT] [--tls-cert FILE]\n"
    "                           [--tls-key FILE] [--trusted-proxy ADDR]... [--console-https ADDR:PORT]\n"
    "  tallyform-receiver list [--db FILE] [--config FILE]\n"
    "  tallyform-receiver export [--db FILE] [--out FILE] [--config FILE]\n"
    "  tallyform-receiver set-password [--console-password-file FILE] [--config FILE]\n"
    "                           (reads the new console password from standard input)\n"
    "  tallyform-receiver set-disclosure --receipt N --answer yes|no|unknown [--db FILE] [--config FILE]\n"
    "  FILE of --db: a SQLite file, or postgresql://USER@HOST:PORT/DATABASE\n";

int Usage(const std::string& message) {
    if (!message.empty()) {
        std::cerr << "tallyform-receiver: " << message << "\n";
    }
    std::cerr << kUsage;
    return 2;
}

// The options of a command: settings (the file first, then the command
// line over it) and the few that are not settings.
struct Command {
    ReceiverSettings settings;
    std::string out;   // export: the CSV file; empty: standard output
    std::string receipt;   // set-disclosure
    std::string answer;    // set-disclosure
};

bool ParseOptions(int argc, char** argv, const std::vector<std::string>& allowed, Command* command,
                  std::string* error) {
    std::vector<std::pair<std::string, std::string>> given;
    std::string config;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        bool known = false;
        for (const std::string& a : allowed) {
            known = known || option == "--" + a;
        }
        if (!known) {
            *error = "unknown option " + option;
            return false;
        }
        if (i + 1 >= argc) {
            *error = option + " needs a value";
            return false;
        }
        std::string value = argv[++i];
        std::string name = option.substr(2);
        if (name == "config") {
            config = value;
        } else if (name == "out") {
            command->out = value;
        } else if (name == "receipt") {
            command->receipt = value;
        } else if (name == "answer") {
            command->answer = value;
        } else {
            given.emplace_back(name == "db" ? "database" : name, value);
        }
    }
    if (!config.empty() && !LoadSettingsFile(&command->settings, config, error)) {
        return false;
    }
    for (const auto& g : given) {
        std::string reason;
        if (!ApplySetting(&command->settings, g.first, g.second, &reason)) {
            *error = "--" + (g.first == "database" ? std::string("db") : g.first) + ": " + reason;
            return false;
        }
    }
    return true;
}

std::string HostText(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

bool WritePortFile(const std::string& path, unsigned short port) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f << port << "\n";
        if (!f) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int Serve(const Command& command) {
    const ReceiverSettings& s = command.settings;
    std::FILE* logFile = nullptr;
    if (!s.logFile.empty()) {
        logFile = std::fopen(s.logFile.c_str(), "a");
        if (logFile == nullptr) {
            std::cerr << "tallyform-receiver: cannot open the log " << s.logFile << "\n";
            return 1;
        }
    }
    int status = 1;
    {
        EventLog log(logFile);
        std::string error;
        std::unique_ptr<RegistrationStore> store =
            OpenRegistrationStore(s.database, true, s.threads + 4, &error);
        if (!store) {
            log.Write("cannot start: " + error);
            std::cerr << "tallyform-receiver: " << error << "\n";
        } else {
            ServerOptions options;
            options.host = s.listenHost;
            options.port = s.listenPort;
            options.timeoutMs = s.timeoutMs;
            options.sessionLimitMs = s.sessionLimitMs;
            options.maxSessions = s.maxSessions;
            options.threads = s.threads;
            options.stopOnSignals = true;
            options.policy.products = s.products;
            ReceiverServer server(options, *store, log);
            WebListeners web(s.web, options.policy, *store, log, server.Context());
            ConsoleOptions consoleOptions;
            consoleOptions.host = s.consoleHost;
            consoleOptions.port = s.consolePort;
            consoleOptions.passwordFile = s.consolePasswordFile;
            ConsoleServer console(consoleOptions, *store, log);
            bool webBound = web.Bind(&error);
            if (webBound) {
                web.Server().HandleSignals();
                web.Server().Start();
            }
            if (!webBound || !server.Start(&error) || (s.consoleEnabled && !console.Start(&error))) {
                log.Write("cannot start: " + error);
                std::cerr << "tallyform-receiver: " << error << "\n";
                web.Server().Shutdown();
                server.Shutdown();
            } else {
                std::string where = HostText(s.listenHost) + ":" + std::to_string(server.Port());
                if (!s.portFile.empty() && !WritePortFile(s.portFile, server.Port())) {
                    log.Write("cannot write the port file " + s.portFile);
                }
                std::string products;
                for (const std::string& p : s.products) {
                    products += (products.empty() ? "" : ",") + p;
                }
                log.Write("listening on " + where + ", database " + RedactedDatabase(s.database) +
                          ", products " + (products.empty() ? std::string("any") : products));
                std::cout << "listening on " << where << std::endl;
                for (const WebListeners::Bound& b : web.Listening()) {
                    log.Write(b.text);
                    std::cout << b.text << std::endl;
                    if (!s.portFile.empty() && !WritePortFile(s.portFile + b.portSuffix, b.port)) {
                        log.Write("cannot write the port file " + s.portFile + b.portSuffix);
                    }
                }
                if (s.consoleEnabled) {
                    std::string at = "http://" + HostText(s.consoleHost) + ":" + std::to_string(console.Port()) + "/";
                    log.Write("console on " + at);
                    std::cout << "console on " << at << std::endl;
                    if (!s.portFile.empty() && !WritePortFile(s.portFile + ".console", console.Port())) {
                        log.Write("cannot write the port file " + s.portFile + ".console");
                    }
                }
                server.Wait();
                console.Stop();
                log.Write("stopped");
                status = 0;
            }
        }
    }
    if (logFile != nullptr) {
        std::fclose(logFile);
    }
    return status;
}

int Report(const Command& command, bool csv) {
    std::string error;
    std::unique_ptr<RegistrationStore> store = OpenRegistrationStore(command.settings.database, false, 2, &error);
    if (!store) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    bool ok;
    if (!csv) {
        ok = WriteRegistrationTable(*store, std::cout, &error);
    } else if (command.out.empty()) {
        ok = ExportRegistrationsCsv(*store, std::cout, &error);
        std::cout.flush();
    } else {
        std::ofstream file(command.out, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "tallyform-receiver: cannot write " << command.out << "\n";
            return 1;
        }
        ok = ExportRegistrationsCsv(*store, file, &error);
        file.close();
        if (ok && !file) {
            ok = false;
            error = "writing " + command.out + " failed";
        }
    }
    if (!ok) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    return 0;
}

// Reads one line from standard input, without echo when it is a terminal.
bool ReadSecretLine(std::string* line) {
    bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved;
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::cerr << "New console password: " << std::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        bool ok = static_cast<bool>(std::getline(std::cin, *line));
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
        return ok;
    }
    return static_cast<bool>(std::getline(std::cin, *line));
}

int SetPassword(const Command& command) {
    std::string password;
    if (!ReadSecretLine(&password)) {
        std::cerr << "tallyform-receiver: no password on standard input\n";
        return 1;
    }
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    if (password.size() < CONSOLE_PASSWORD_MIN || password.size() > CONSOLE_PASSWORD_MAX) {
        std::cerr << "tallyform-receiver: the password must have " << CONSOLE_PASSWORD_MIN << " to "
                  << CONSOLE_PASSWORD_MAX << " characters\n";
        return 1;
    }
    std::string hash = HashConsolePassword(password);
    std::string error;
    if (hash.empty()) {
        std::cerr << "tallyform-receiver: the password could not be hashed\n";
        return 1;
    }
    if (!WritePasswordFile(command.settings.consolePasswordFile, hash, &error)) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    std::cout << "console password set in " << command.settings.consolePasswordFile << "\n";
    return 0;
}

int SetDisclosureAnswer(const Command& command) {
    int answer;
    if (command.answer == "yes") {
        answer = DISCLOSURE_YES;
    } else if (command.answer == "no") {
        answer = DISCLOSURE_NO;
    } else if (command.answer == "unknown") {
        answer = DISCLOSURE_UNKNOWN;
    } else {
        return Usage("--answer must be yes, no or unknown");
    }
    const std::string& r = command.receipt;
    if (r.empty() || r.size() > 10 || r.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(r) < 1 || std::stoull(r) > 0xFFFFFFFFull) {
        return Usage("--receipt must be a receipt number");
    }
    std::string error;
    std::unique_ptr<RegistrationStore> store = OpenRegistrationStore(command.settings.database, false, 1, &error);
    bool found = false;
    if (!store || !store->SetDisclosure(static_cast<uint32_t>(std::stoull(r)), answer, "cli", &found, &error)) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    if (!found) {
        std::cerr << "tallyform-receiver: no registration has the receipt " << r << "\n";
        return 1;
    }
    std::cout << "registration " << r << ": disclose to third parties " << command.answer << "\n";
    return 0;
}

}  // namespace

int RunReceiverCommand(int argc, char** argv) {
    if (argc < 2) {
        return Usage("");
    }
    std::string verb = argv[1];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::cout << kUsage;
        return 0;
    }
    Command command;
    std::string error;
    if (verb == "serve") {
        if (!ParseOptions(argc, argv,
                          {"listen", "db", "products", "timeout", "session-limit", "max-sessions",
                           "threads", "log", "port-file", "config", "console", "console-password-file",
                           "https", "http", "tls-cert", "tls-key", "trusted-proxy", "console-https"},
                          &command, &error)) {
            return Usage(error);
        }
        return Serve(command);
    }
    if (verb == "list" || verb == "export") {
        std::vector<std::string> allowed = {"db", "config"};
        if (verb == "export") {
            allowed.push_back("out");
        }
        if (!ParseOptions(argc, argv, allowed, &command, &error)) {
            return Usage(error);
        }
        return Report(command, verb == "export");
    }
    if (verb == "set-password") {
        if (!ParseOptions(argc, argv, {"console-password-file", "config"}, &command, &error)) {
            return Usage(error);
        }
        return SetPassword(command);
    }
    if (verb == "set-disclosure") {
        if (!ParseOptions(argc, argv, {"db", "config", "receipt", "answer"}, &command, &error)) {
            return Usage(error);
        }
        return SetDisclosureAnswer(command);
    }
    return Usage("unknown command " + verb);
}
