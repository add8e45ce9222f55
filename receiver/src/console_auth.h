// The console's password and sessions. The password is kept only as a
// salted, deliberately slow hash (libsodium's crypto_pwhash_str, Argon2id)
// in a file of its own; a session is a random 32-byte token held in a cookie,
// ended by logout, by idleness or by its age.
#ifndef TALLYFORM_RECEIVER_CONSOLE_AUTH_H
#define TALLYFORM_RECEIVER_CONSOLE_AUTH_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// Initialises libsodium; false when it cannot be used.
bool ConsoleCryptoReady();

// Bytes as lower-case hexadecimal text, two digits each.
std::string HexText(const unsigned char* bytes, size_t n);

enum { CONSOLE_PASSWORD_MIN = 8, CONSOLE_PASSWORD_MAX = 256 };

// The hash text of a password (with its salt and cost), or empty on failure.
std::string HashConsolePassword(const std::string& password);
// Whether password matches a hash text made by HashConsolePassword. Runs one
// check at a time: each costs much memory and time on purpose.
bool CheckConsolePassword(const std::string& password, const std::string& hash);

// What a session is bound to under a password hash: a digest of the hash, so
// that a new password (set-password, even by another process) ends every
// session opened under the old one.
std::string PasswordBinding(const std::string& hash);

// Writes the hash to path (mode 0600, replaced whole). False with a reason.
bool WritePasswordFile(const std::string& path, const std::string& hash, std::string* error);
// Reads the hash from path. False with a reason (missing, empty, not a hash).
bool ReadPasswordFile(const std::string& path, std::string* hash, std::string* error);

struct SessionLimits {
    int64_t idleMs = 30 * 60 * 1000;          // ended after this long unused
    int64_t longestMs = 12 * 60 * 60 * 1000;  // ended this long after login
    size_t maxSessions = 64;                  // the oldest ends to make room
};

class SessionTable {
public:
    explicit SessionTable(const SessionLimits& sessionLimits = SessionLimits());

    // A new session's token: 64 hexadecimal characters (32 random bytes).
    // binding ties the session to what it was opened under (the password's
    // hash): a Touch with another binding ends it.
    std::string Create(int64_t nowMs, const std::string& binding = std::string());
    // Whether token names a live session opened under binding; a live one
    // counts as used now.
    bool Touch(const std::string& token, int64_t nowMs, const std::string& binding = std::string());
    void End(const std::string& token);
    // The token a session's forms carry against cross-site requests: a keyed
    // hash of the session token, so it names that session alone.
    std::string FormToken(const std::string& token) const;
    bool FormTokenMatches(const std::string& token, const std::string& formToken) const;

private:
    struct Session {
        int64_t createdMs;
        int64_t usedMs;
        std::string binding;
    };

    SessionLimits limits;
    std::mutex mutex;
    std::map<std::string, Session> sessions;  // by the token's hash
    unsigned char formKey[32] = {0};          // random, made with the table
};

#endif
