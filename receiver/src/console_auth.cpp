// Password hashing, the password file and the session table.
#include "console_auth.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Hashes and checks the console password, keeps its hash in a file, and tracks logged-in sessions
// in memory. Create hands out a random token but stores only its digest as the key, and Touch
// hashes the presented token again to find the session. Each session also carries a binding, which
// PasswordBinding can derive from the password hash, so a changed password no longer matches. The
// session map has its own mutex; checkMutex serialises password checks alone.
std::mutex checkMutex;

// Sessions are kept by a hash of the token, so the table holds nothing a
// cookie could be rebuilt from and a lookup compares no secret directly.
std::string TokenKey(const std::string& token) {
    // Without a key the digest is the same on each call, which the map lookup needs.
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return HexText(digest, sizeof digest);
}

}  // namespace

std::string HexText(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        // The high four bits come first: byte 0xAF gives a, then f.
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, so calling
// this repeatedly is fine.
bool ConsoleCryptoReady() { return sodium_init() >= 0; }

std::string HashConsolePassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    // Hashing can also fail for lack of memory, so callers must treat an empty result as an error
    // and not store it.
    if (!ConsoleCryptoReady() ||
        crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return std::string();
    }
    return hash;
}

bool CheckConsolePassword(const std::string& password, const std::string& hash) {
    // The hash must be shorter than the buffer so that a terminating zero remains after the copy.
    // The password bound is tested before the costly hashing starts.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || password.size() > CONSOLE_PASSWORD_MAX) {
        return false;
    }
    char text[crypto_pwhash_STRBYTES] = {0};
    hash.copy(text, hash.size());
    std::lock_guard<std::mutex> lock(checkMutex);
    return ConsoleCryptoReady() && crypto_pwhash_str_verify(text, password.data(), password.size()) == 0;
}

// Writes beside the target and renames over it, so a reader sees the old file or the new one,
// never half of one.
bool WritePasswordFile(const std::string& path, const std::string& hash, std::string* error) {
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write " + temporary;
        return false;
    }
    std::string text = hash + "\n";
    // The mode given to open applies only to a newly created file, so fchmod also covers a
    // leftover temporary one. The fsync puts the data on disk before the rename makes it current.
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ReadPasswordFile(const std::string& path, std::string* hash, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "no console password file " + path + " (set one with: tallyform-receiver set-password)";
        return false;
    }
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    // rfind with position 0 tests only the start of the line. An empty line fails here too.
    if (line.rfind("$argon2", 0) != 0 || line.size() >= crypto_pwhash_STRBYTES) {
        *error = "the console password file " + path + " holds no password hash";
        return false;
    }
    *hash = line;
    return true;
}

// The prefix keeps these digests apart from session keys: a token of 64 hexadecimal digits never
// begins with it.
std::string PasswordBinding(const std::string& hash) { return TokenKey("password:" + hash); }

SessionTable::SessionTable(const SessionLimits& sessionLimits) : limits(sessionLimits) {
    if (ConsoleCryptoReady()) {
        // The key is drawn anew for each table, so form tokens from an earlier run stop matching
        // after a restart.
        randombytes_buf(formKey, sizeof formKey);
    }
}

std::string SessionTable::FormToken(const std::string& token) const {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), formKey, sizeof formKey);
    return HexText(digest, sizeof digest);
}

bool SessionTable::FormTokenMatches(const std::string& token, const std::string& formToken) const {
    std::string expected = FormToken(token);
    // sodium_memcmp reads the same number of bytes from both sides, so the sizes must be compared
    // first. Its time does not depend on where the texts differ.
    return token.size() == 64 && formToken.size() == expected.size() &&
           sodium_memcmp(expected.data(), formToken.data(), expected.size()) == 0;
}

std::string SessionTable::Create(int64_t nowMs, const std::string& binding) {
    if (!ConsoleCryptoReady()) {
        return std::string();
    }
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    std::string token = HexText(bytes, sizeof bytes);
    std::lock_guard<std::mutex> lock(mutex);
    // Dead sessions go first, so a live one is evicted only when the table is still full. With the
    // default idle limit, a session last used at 0 is dead at exactly 1800000 ms.
    for (auto it = sessions.begin(); it != sessions.end();) {
        bool dead =
            nowMs - it->second.usedMs >= limits.idleMs || nowMs - it->second.createdMs >= limits.longestMs;
        it = dead ? sessions.erase(it) : std::next(it);
    }
    // Leaves room for the new entry: at a maximum of 64, the table shrinks to 63 before the
    // insertion. The test for empty ends the loop when the maximum is 0.
    while (!sessions.empty() && sessions.size() >= limits.maxSessions) {
        auto oldest = sessions.begin();
        for (auto it = sessions.begin(); it != sessions.end(); ++it) {
            // Age counts from login, not from last use, so a busy session can be the one evicted.
            if (it->second.createdMs < oldest->second.createdMs) {
                oldest = it;
            }
        }
        sessions.erase(oldest);
    }
    sessions[TokenKey(token)] = Session{nowMs, nowMs, binding};
    return token;
}

bool SessionTable::Touch(const std::string& token, int64_t nowMs, const std::string& binding) {
    if (token.size() != 64) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    auto it = sessions.find(TokenKey(token));
    if (it == sessions.end()) {
        return false;
    }
    // Only usedMs moves on a Touch; createdMs stays, so steady use cannot carry a session past
    // longestMs. A wrong binding removes the session for good, even if the old binding is
    // presented later.
    if (nowMs - it->second.usedMs >= limits.idleMs || nowMs - it->second.createdMs >= limits.longestMs ||
        it->second.binding != binding) {
        sessions.erase(it);
        return false;
    }
    it->second.usedMs = nowMs;
    return true;
}

// Ending an unknown or already ended token erases nothing.
void SessionTable::End(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex);
    sessions.erase(TokenKey(token));
}
