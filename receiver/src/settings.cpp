// Settings of the receiver, from its file and from the command line.
#include "settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "option_table.h"
#include "protocol/tfrp_text.h"

namespace {

// Turns settings text into the fields of ReceiverSettings. LoadSettingsFile skips comments and
// other programs' sections and hands each name and value to ApplySetting, which asks the option
// table whether the name exists, offers it to the web settings, then tries its own names one by
// one. Failures come back as false with a reason in the error string, to which the file loader
// adds the path and line number. The number, address and product parsers write their result only
// after their checks, so a refused value leaves the old one; a bad line stops the load, but the
// lines before it stay applied.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return std::string();
    }
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool ParseWhole(const std::string& text, long min, long max, long* value) {
    // Nine digits at most, so the value (up to 999999999) fits even a 32-bit long and strtol
    // cannot overflow. Leading zeros count towards the nine: "007" is 7, but "0000000007" is
    // refused.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < min || v > max) {
        return false;
    }
    *value = v;
    return true;
}

// Seconds, with an optional fraction ("20", "0.5"), to milliseconds.
bool ParseSeconds(const std::string& text, long* ms) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    double seconds = std::strtod(text.c_str(), &end);
    // The end check refuses "1.2.3", where strtod stops at the second dot, and a lone ".", where
    // it converts nothing. The smallest value, "0.05", becomes 50 ms.
    if (errno != 0 || end == nullptr || *end != '\0' || !(seconds >= 0.05) || seconds > 86400) {
        return false;
    }
    *ms = static_cast<long>(std::lround(seconds * 1000));
    return true;
}

// "off", "ADDR:PORT", or a port alone on the loopback address.
bool ApplyMetricsAddress(ReceiverSettings* settings, const std::string& value, std::string* error) {
    if (value == "off" || value.empty()) {
        settings->metricsEnabled = false;
        return true;
    }
    long port = 0;
    std::string text = ParseWhole(value, 1, 65535, &port) ? "127.0.0.1:" + value : value;
    if (!ParseListenAddress(text, &settings->metricsHost, &settings->metricsPort, error)) {
        *error = "metrics: " + *error;
        return false;
    }
    settings->metricsEnabled = true;
    return true;
}

// A value without its trailing comment: '#' or ';' after a space or tab
// begins one ("timeout = 20   # seconds").
std::string WithoutComment(const std::string& value) {
    // Starts at 1 because a mark needs a blank before it; "a#b" therefore keeps its '#'.
    for (size_t i = 1; i < value.size(); ++i) {
        if ((value[i] == '#' || value[i] == ';') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
            return value.substr(0, i);
        }
    }
    return value;
}

}  // namespace

bool ParseListenAddress(const std::string& text, std::string* host, unsigned short* port,
                        std::string* error) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        *error = "listen address must be HOST:PORT, e.g. 127.0.0.1:7531";
        return false;
    }
    std::string h = text.substr(0, colon);
    // The brackets come off here, turning "[::1]" into "::1". Without them "::1:7531" would split
    // into "::1" and 7531, and the colons left in the host get it refused.
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') {
        h = h.substr(1, h.size() - 2);
    } else if (h.find(':') != std::string::npos) {
        *error = "an IPv6 listen address goes in brackets, e.g. [::1]:7531";
        return false;
    }
    long p = 0;
    if (h.empty() || !ParseWhole(text.substr(colon + 1), 0, 65535, &p)) {
        *error = "listen address must be HOST:PORT with a port from 0 to 65535";
        return false;
    }
    *host = h;
    *port = static_cast<unsigned short>(p);
    return true;
}

bool ApplySetting(ReceiverSettings* settings, const std::string& name, const std::string& value,
                  std::string* error) {
    long number = 0;
    if (FindSetting(name) == nullptr) {
        *error = "unknown setting: " + name;
        return false;
    }
    bool web = false;
    bool applied = ApplyWebSetting(&settings->web, name, value, &web, error);
    if (web) {
        return applied;
    }
    if (name == "listen") {
        return ParseListenAddress(value, &settings->listenHost, &settings->listenPort, error);
    }
    if (name == "database" || name == "db") {
        if (value.empty()) {
            *error = "the database needs a file name";
            return false;
        }
        settings->database = value;
        return true;
    }
    if (name == "products") {
        std::vector<std::string> ids;
        size_t start = 0;
        // The <= allows a last pass at the very end, where substr gives an empty piece: "a,"
        // yields "a" and then nothing to add. An empty value leaves an empty list, which allows
        // any product.
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos) {
                comma = value.size();
            }
            std::string id = Trim(value.substr(start, comma - start));
            if (!id.empty()) {
                if (!TfrpIsProductId(id.c_str())) {
                    *error = "not a product identifier: " + id;
                    return false;
                }
                ids.push_back(id);
            }
            start = comma + 1;
        }
        // Replaces the whole list, and only once each identifier has passed; a second products
        // line does not add to the first.
        settings->products = ids;
        return true;
    }
    if (name == "timeout") {
        if (!ParseSeconds(value, &settings->timeoutMs)) {
            *error = "timeout must be seconds from 0.05 to 86400";
            return false;
        }
        return true;
    }
    if (name == "logon-timeout") {
        if (!ParseSeconds(value, &settings->logonTimeoutMs)) {
            *error = "logon-timeout must be seconds from 0.05 to 86400";
            return false;
        }
        return true;
    }
    if (name == "per-address-sessions") {
        if (!ParseWhole(value, 0, 100000, &number)) {
            *error = "per-address-sessions must be from 0 (no limit) to 100000";
            return false;
        }
        settings->perAddressSessions = static_cast<int>(number);
        return true;
    }
    if (name == "checksum-retries") {
        if (!ParseWhole(value, 0, 100, &number)) {
            *error = "checksum-retries must be from 0 to 100";
            return false;
        }
        settings->checksumRetries = static_cast<int>(number);
        return true;
    }
    if (name == "session-limit") {
        if (!ParseSeconds(value, &settings->sessionLimitMs)) {
            *error = "session-limit must be seconds from 0.05 to 86400";
            return false;
        }
        return true;
    }
    if (name == "max-sessions") {
        if (!ParseWhole(value, 1, 100000, &number)) {
            *error = "max-sessions must be from 1 to 100000";
            return false;
        }
        settings->maxSessions = static_cast<int>(number);
        return true;
    }
    if (name == "threads") {
        if (!ParseWhole(value, 1, 64, &number)) {
            *error = "threads must be from 1 to 64";
            return false;
        }
        settings->threads = static_cast<int>(number);
        return true;
    }
    if (name == "log") {
        settings->logFile = value;
        return true;
    }
    if (name == "port-file") {
        settings->portFile = value;
        return true;
    }
    if (name == "console") {
        // Turning the console off leaves its host and port as they were. Unlike metrics, a bare
        // port is not accepted here, since the value goes straight to ParseListenAddress.
        if (value == "off" || value.empty()) {
            settings->consoleEnabled = false;
            return true;
        }
        if (!ParseListenAddress(value, &settings->consoleHost, &settings->consolePort, error)) {
            *error = "console: " + *error;
            return false;
        }
        settings->consoleEnabled = true;
        return true;
    }
    if (name == "console-password-file") {
        if (value.empty()) {
            *error = "the console password file needs a name";
            return false;
        }
        settings->consolePasswordFile = value;
        return true;
    }
    if (name == "stop-grace") {
        if (!ParseSeconds(value, &settings->stopGraceMs)) {
            *error = "stop-grace must be seconds from 0.05 to 86400";
            return false;
        }
        return true;
    }
    if (name == "metrics") {
        return ApplyMetricsAddress(settings, value, error);
    }
    *error = "unknown setting: " + name;
    // Reached by a name that has a row in the option table but is neither a web setting nor
    // handled by a branch above.
    return false;
}

bool LoadSettingsFile(ReceiverSettings* settings, const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the settings file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    // Lines before the first header count as the receiver's, so a file needs no header at all.
    bool inReceiver = true;
    while (std::getline(in, line)) {
        ++number;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') {
            continue;
        }
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (t.front() == '[') {
            if (t.back() != ']') {
                *error = where + "a section header ends in ']'";
                return false;
            }
            // Blanks inside the brackets are ignored, so "[ receiver ]" matches too. A later
            // [receiver] header turns reading on again.
            inReceiver = Trim(t.substr(1, t.size() - 2)) == "receiver";
            continue;
        }
        if (!inReceiver) {
            continue;  // other programs' sections
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            *error = where + "expected name = value";
            return false;
        }
        std::string reason;
        // The comment is cut before the value is trimmed. For "log = # none" the text after '=' is
        // " # none", whose '#' has a blank before it, so the value is empty; trimmed first, it
        // would begin with '#' and be kept as a file name.
        if (!ApplySetting(settings, Trim(t.substr(0, eq)), Trim(WithoutComment(t.substr(eq + 1))), &reason)) {
            *error = where + reason;
            return false;
        }
    }
    return true;
}
