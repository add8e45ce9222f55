// Command line of tallyform-receiver.
#include "receiver_commands.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <termios.h>
#include <unistd.h>

#include "console_auth.h"
#include "console_login_link.h"
#include "console_server.h"
#include "event_log.h"
#include "hangup_actions.h"
#include "log_file.h"
#include "metrics_listener.h"
#include "option_table.h"
#include "postgres_store.h"
#include "receiver_metrics.h"
#include "receiver_server.h"
#include "service_notify.h"
#include "service_signals.h"
#include "settings.h"
#include "sqlite_backup.h"
#include "store_open.h"
#include "store_reports.h"
#include "store_writer.h"
#include "web_listeners.h"

namespace {

// Prints the message, if there is one, then the whole usage text to standard error. It returns 2
// so that callers can write "return Usage(...)" and pass the usage-error status straight out; an
// empty message, used when no command was given, prints the usage text alone.
int Usage(const std::string& message) {
    if (!message.empty()) {
        std::cerr << "tallyform-receiver: " << message << "\n";
    }
    std::cerr << UsageText();
    return 2;
}

// The options of a command: settings (the file first, then the command
// line over it) and the few that are not settings.
struct Command {
    ReceiverSettings settings;
    std::string out;      // export: the CSV file; empty: standard output
    std::string receipt;  // set-disclosure
    std::string answer;   // set-disclosure
};

// Parses the arguments after the command in two passes: the loop checks and collects them, then
// the settings are applied. argv[1] must exist, because it selects which options are accepted. On
// false, *error says why and *command may be partly filled, so callers must not run it.
bool ParseOptions(int argc, char** argv, Command* command, std::string* error) {
    std::vector<std::pair<std::string, std::string>> given;
    std::string config;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        bool known = false;
        // Only the options of this command count as known, so an option that belongs to another
        // command is refused here.
        for (const OptionInfo* a : CommandOptions(argv[1])) {
            known = known || option == std::string("--") + a->option;
        }
        if (!known) {
            *error = "unknown option " + option;
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "export --out --db x"
        // would set out to "--db" and then stop at "x" as an unknown option.
        if (i + 1 >= argc) {
            *error = option + " needs a value";
            return false;
        }
        std::string value = argv[++i];
        // Cutting two characters is sound because the option has just matched a name with "--" in
        // front.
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
            // Settings are held back rather than applied at once, because a --config may still
            // follow. The option is called db but the setting database, so it is renamed here and
            // renamed back in the error text below.
            given.emplace_back(name == "db" ? "database" : name, value);
        }
    }
    // Loaded only after all arguments are read, so the place of --config does not matter: with
    // "--db x --config f" the x still replaces the database named in f.
    if (!config.empty() && !LoadSettingsFile(&command->settings, config, error)) {
        return false;
    }
    // Applied in the order given, over whatever the file set; the first refused value ends the
    // parse.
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

// Writes to a temporary name beside the target and renames it over the target, so that a process
// polling for the port file finds either no new file or a whole one, never a half-written number.
bool WritePortFile(const std::string& path, unsigned short port) {
    std::string temporary = path + ".tmp";
    {
        // The enclosing block closes the stream, and so flushes it, before the rename; without it
        // the file could appear under its final name while still empty.
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f << port << "\n";
        if (!f) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Builds the store, writer, servers and console, starts them, then blocks until a stop signal. The
// order of the declarations matters: objects are destroyed in reverse, and later ones hold
// references to earlier ones.
int Serve(const Command& command) {
    const ReceiverSettings& s = command.settings;
    // Before any thread starts: the signals wait for WaitForStopSignal.
    BlockServiceSignals();
    LogFile logFile;
    std::string error;
    if (!s.logFile.empty() && !logFile.Open(s.logFile, &error)) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    // Stays 1 on every path that fails to start; only an orderly stop after all wanted listeners
    // came up sets it to 0.
    int status = 1;
    {
        // The log and everything that writes to it live in this inner block, so they are gone
        // before logFile, whose stream they use, is destroyed.
        EventLog log(logFile.Get());
        HangupActions hangups;
        hangups.Add([&logFile, &log] { logFile.Reopen(log); });
        // The writer owns the store's write connection; the console reads
        // through a store of its own.
        std::unique_ptr<RegistrationStore> store =
            OpenRegistrationStore(s.database, true, s.threads + 4, &error);
        std::unique_ptr<RegistrationStore> reader;
        // The reader is not tried when the first open failed, so error still holds the reason of
        // that failure.
        if (store) {
            reader = OpenRegistrationStore(s.database, false, 2, &error);
        }
        if (!store || !reader) {
            log.Write("cannot start: " + error);
            std::cerr << "tallyform-receiver: " << error << "\n";
        } else {
            // Declared before the server so that it outlives it: a connection with a record in the
            // writer's hands stays open until the outcome comes back, even when it is being
            // aborted.
            StoreWriter writer(*store, log);
            ServerOptions options;
            options.host = s.listenHost;
            options.port = s.listenPort;
            options.timeoutMs = s.timeoutMs;
            options.logonTimeoutMs = s.logonTimeoutMs;
            options.sessionLimitMs = s.sessionLimitMs;
            options.maxSessions = s.maxSessions;
            options.perAddressSessions = s.perAddressSessions;
            options.policy.checksumRetries = s.checksumRetries;
            options.threads = s.threads;
            options.policy.products = s.products;
            ReceiverServer server(options, writer, log);
            // The web listeners are given the server's first io_context, whose thread exists only
            // once server.Start has run. For that reason web must also be destroyed before the
            // server, as this order ensures.
            WebListeners web(s.web, options.policy, writer, log, server.Context(), s.perAddressSessions);
            // Binding comes before anything is started, so a port already in use is found before a
            // session is accepted. The result is checked further down, together with the other
            // starts.
            bool webBound = web.Bind(&error);
            ConsoleOptions consoleOptions;
            consoleOptions.host = s.consoleHost;
            consoleOptions.port = s.consolePort;
            consoleOptions.passwordFile = s.consolePasswordFile;
            consoleOptions.plain = s.consoleEnabled;
            consoleOptions.server = &web.Server();
            if (s.web.consoleHttps.enabled) {
                consoleOptions.tls = web.Tls();
                consoleOptions.httpsHost = s.web.consoleHttps.host;
                consoleOptions.httpsPort = s.web.consoleHttps.port;
            }
            // One ConsoleServer covers both forms, so it has to start if either plain HTTP or
            // HTTPS is enabled; consoleOptions.plain tells it whether the plain one is wanted.
            bool consoleWanted = s.consoleEnabled || s.web.consoleHttps.enabled;
            ConsoleServer console(consoleOptions, *reader, log);
            MetricsListener metrics(s.metricsHost, s.metricsPort, ProcessMetrics());
            if (webBound) {
                // SIGHUP (taken by WaitForStopSignal) also renews the TLS
                // certificates of the HTTPS listeners.
                hangups.Add([&web] { web.Server().ReloadCredentials(); });
                web.Server().Start();
            }
            // The conditions stop at the first failure: later listeners are not started, and error
            // holds the reason of the step that failed. Listeners that are not enabled are skipped
            // and cannot fail the start.
            if (!webBound || !server.Start(&error) || (consoleWanted && !console.Start(&error)) ||
                (s.metricsEnabled && !metrics.Start(&error))) {
                log.Write("cannot start: " + error);
                std::cerr << "tallyform-receiver: " << error << "\n";
                // Some parts may be running by now. Shutdown also releases the server's contexts,
                // so that Wait can join whatever threads were started.
                web.Server().Shutdown();
                server.Shutdown();
                server.Wait();
            } else {
                // Each listener's address on standard output and in the log,
                // its port in the port file with the listener's suffix.
                auto announce = [&](const std::string& text, const std::string& suffix, unsigned short port) {
                    log.Write(text);
                    std::cout << text << std::endl;
                    // With a port file "r.port" the plain console's port goes to "r.port.console",
                    // the name LoginLink reads. A failed write is logged but does not stop the
                    // receiver.
                    if (!s.portFile.empty() && !WritePortFile(s.portFile + suffix, port)) {
                        log.Write("cannot write the port file " + s.portFile + suffix);
                    }
                };
                // Port() asks the bound socket, so a configured port of 0 shows up here as the
                // port the system chose.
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
                    announce(b.text, b.portSuffix, b.port);
                }
                if (s.consoleEnabled) {
                    announce("console on http://" + HostText(s.consoleHost) + ":" +
                                 std::to_string(console.Port()) + "/",
                             ".console", console.Port());
                }
                if (s.web.consoleHttps.enabled) {
                    announce("console on https://" + HostText(s.web.consoleHttps.host) + ":" +
                                 std::to_string(console.HttpsPort()) + "/",
                             ".console-https", console.HttpsPort());
                }
                if (s.metricsEnabled) {
                    std::string at = HostText(s.metricsHost) + ":" + std::to_string(metrics.Port());
                    log.Write("metrics on http://" + at + "/metrics");
                    std::cout << "metrics on http://" << at << "/metrics" << std::endl;
                }
                // Sent only after every listener is up and the port files were attempted, so
                // whoever waits for READY can connect and read the ports at once.
                NotifyServiceManager("READY=1\nSTATUS=listening on " + where);
                int signal = WaitForStopSignal(hangups);
                log.Write(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
                NotifyServiceManager("STOPPING=1");
                metrics.SetStopping();
                // The web listeners go first because they share the server's first context: work
                // left pending there would keep its run() from returning, and server.Wait would
                // not come back.
                web.Server().Shutdown();
                // Lets each session finish its current message, waiting at most stopGraceMs, then
                // aborts the rest. Wait afterwards joins the threads, so no session is left when
                // the console and the metrics listener stop.
                server.Stop(s.stopGraceMs);
                server.Wait();
                console.Stop();
                metrics.Stop();
                log.Write("stopped");
                status = 0;
            }
        }
    }
    return status;
}

// Serves both list (csv false, a table on standard output) and export (csv true, to --out or
// standard output). Opening the store and reporting errors are shared.
int Report(const Command& command, bool csv) {
    std::string error;
    std::unique_ptr<RegistrationStore> store =
        OpenRegistrationStore(command.settings.database, false, 2, &error);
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
        // Closing before the check matters: the last buffered bytes are written only now, so a
        // full disk may show up here for the first time. The test on ok keeps the export's own
        // error when it had already failed.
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
        // Only a copy is changed; saved keeps the original settings for restoring them after the
        // read.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        // The result is kept instead of returned at once, so that the echo is switched back on
        // even when the input ended without a line.
        bool ok = static_cast<bool>(std::getline(std::cin, *line));
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the line break is printed here.
        std::cerr << "\n";
        return ok;
    }
    return static_cast<bool>(std::getline(std::cin, *line));
}

// Reads, checks and hashes the password before touching the file, so a refused or unhashable
// password leaves the old one in force.
int SetPassword(const Command& command) {
    std::string password;
    if (!ReadSecretLine(&password)) {
        std::cerr << "tallyform-receiver: no password on standard input\n";
        return 1;
    }
    // getline removes only the line feed, so input with Windows line ends, "secret\r\n", would
    // otherwise keep the carriage return as part of the password and count it in the length.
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
    // An empty string is how a failed hash is reported; it must not reach the password file.
    if (hash.empty()) {
        std::cerr << "tallyform-receiver: the password could not be hashed\n";
        return 1;
    }
    if (!WritePasswordFile(command.settings.consolePasswordFile, hash, &error)) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    std::cout << "console password set in " << command.settings.consolePasswordFile
              << "; the console's sessions under the old password have ended\n";
    return 0;
}

// Prints a one-time login link for the console these settings describe:
// over TLS when the console is served so (the token then never crosses a
// network in clear), else in clear.
int LoginLink(const Command& command) {
    const ReceiverSettings& s = command.settings;
    bool overTls = s.web.consoleHttps.enabled;
    std::string host = overTls ? s.web.consoleHttps.host : s.consoleHost;
    // Wider than a port needs to be, so that a number such as 70000 in the port file is read whole
    // and then refused by the range check below.
    unsigned long port = overTls ? s.web.consoleHttps.port : s.consolePort;
    if (port == 0) {
        // A console on port 0 took a free one and wrote it beside the port file.
        std::string suffix = overTls ? ".console-https" : ".console";
        std::ifstream in(s.portFile + suffix);
        // Without a port file the name would be just the suffix, a file in the current directory
        // that has nothing to do with this receiver; the empty check refuses that case whatever
        // was opened. The stream test catches a missing file or one that holds no number.
        if (s.portFile.empty() || !(in >> port) || port == 0 || port > 65535) {
            std::cerr << "tallyform-receiver: the console's port is chosen when it starts: give the "
                         "receiver's --port-file to read it from\n";
            return 1;
        }
    }
    std::string token;
    std::string error;
    // Created last, after the port is known, so a run that fails over the port leaves no unused
    // link behind.
    if (!CreateLoginLink(LoginLinkFolder(s.consolePasswordFile), std::time(nullptr), &token, &error)) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    // A console on every address answers by any name; the loopback one is
    // the address of this machine.
    host = host == "0.0.0.0" ? "127.0.0.1" : host == "::" ? "::1" : host;
    std::cout << (overTls ? "https://" : "http://") << HostText(host) << ":" << port
              << "/login-link?token=" << token << "\n";
    // Goes to standard error, so that standard output holds nothing but the link and can be piped
    // or captured.
    std::cerr << "This link logs in to the console once, within " << LOGIN_LINK_VALID_SECONDS / 60
              << " minutes.\n";
    return 0;
}

// Checks both options before opening the database, so a usage error (status 2) never touches it. A
// missing --answer is an empty string and is refused like any other unknown word.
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
    // The order protects stoull, which throws on text without digits and on numbers too large for
    // it: by the time it runs, there are 1 to 10 digits. The range check then refuses 0 and
    // anything above 4294967295, such as 4294967296, which also has 10 digits, so the cast to
    // uint32_t below loses nothing.
    if (r.empty() || r.size() > 10 || r.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(r) < 1 || std::stoull(r) > 0xFFFFFFFFull) {
        return Usage("--receipt must be a receipt number");
    }
    std::string error;
    std::unique_ptr<RegistrationStore> store =
        OpenRegistrationStore(command.settings.database, false, 1, &error);
    bool found = false;
    if (!store ||
        !store->SetDisclosure(static_cast<uint32_t>(std::stoull(r)), answer, "cli", &found, &error)) {
        std::cerr << "tallyform-receiver: " << error << "\n";
        return 1;
    }
    // A receipt that matches no registration is not an error of the store, so it arrives through
    // found and gets its own message.
    if (!found) {
        std::cerr << "tallyform-receiver: no registration has the receipt " << r << "\n";
        return 1;
    }
    std::cout << "registration " << r << ": disclose to third parties " << command.answer << "\n";
    return 0;
}

int Backup(const Command& command) {
    const std::string& db = command.settings.database;
    // Tested before --out, so that someone with a PostgreSQL database is pointed to pg_dump at
    // once instead of first being asked for a file that would not help.
    if (IsPostgresDatabase(db)) {
        std::cerr << "tallyform-receiver: backup copies SQLite databases; back up a PostgreSQL database "
                     "with pg_dump (see the receiver's documentation)\n";
        return 1;
    }
    if (command.out.empty()) {
        return Usage("backup needs --out FILE");
    }
    BackupResult result;
    std::string error;
    if (!BackupSqliteDatabase(db, command.out, &result, &error)) {
        std::cerr << "tallyform-receiver: backup failed: " << error << "\n";
        return 1;
    }
    std::cout << "backup of " << db << " written to " << command.out << ": " << result.registrations
              << " registrations, receipts up to " << result.highestReceipt << "\n";
    return 0;
}

}  // namespace

// Help and version are handled before any option is parsed. Each command then parses its own
// options, so an unknown command is reported as such and not as a bad option.
int RunReceiverCommand(int argc, char** argv) {
    if (argc < 2) {
        return Usage("");
    }
    std::string verb = argv[1];
    bool help = verb == "-h" || verb == "help";
    for (int i = 1; i < argc; ++i) {
        // Help wins wherever it stands, even after a complete command: "serve --db x --help"
        // prints the usage text to standard output, returns 0 and starts nothing.
        help = help || std::string(argv[i]) == "--help";
    }
    if (help) {
        std::cout << UsageText();
        return 0;
    }
    if (verb == "--version") {
        std::cout << "tallyform-receiver " << TALLYFORM_RECEIVER_VERSION << "\n";
        return 0;
    }
    Command command;
    std::string error;
    if (verb == "serve") {
        if (!ParseOptions(argc, argv, &command, &error)) {
            return Usage(error);
        }
        return Serve(command);
    }
    if (verb == "list" || verb == "export") {
        if (!ParseOptions(argc, argv, &command, &error)) {
            return Usage(error);
        }
        return Report(command, verb == "export");
    }
    if (verb == "set-password") {
        if (!ParseOptions(argc, argv, &command, &error)) {
            return Usage(error);
        }
        return SetPassword(command);
    }
    if (verb == "login-link") {
        if (!ParseOptions(argc, argv, &command, &error)) {
            return Usage(error);
        }
        return LoginLink(command);
    }
    if (verb == "set-disclosure") {
        if (!ParseOptions(argc, argv, &command, &error)) {
            return Usage(error);
        }
        return SetDisclosureAnswer(command);
    }
    if (verb == "backup") {
        if (!ParseOptions(argc, argv, &command, &error)) {
            return Usage(error);
        }
        return Backup(command);
    }
    return Usage("unknown command " + verb);
}
