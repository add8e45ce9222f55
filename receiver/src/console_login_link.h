// One-time login links, for whoever has a shell on the machine as the
// receiver's user: `tallyform-receiver login-link` makes a random token,
// keeps only its hash, as the name of a file (0600) in a folder only that
// user can open (0700), and prints the link. The running console takes the
// token once: the file is removed by the first use, and a link older than a
// few minutes is refused and removed.
#ifndef TALLYFORM_RECEIVER_CONSOLE_LOGIN_LINK_H
#define TALLYFORM_RECEIVER_CONSOLE_LOGIN_LINK_H

#include <cstdint>
#include <string>

enum { LOGIN_LINK_VALID_SECONDS = 300 };

// The links' folder that belongs to a password file: "<file>.links".
std::string LoginLinkFolder(const std::string& passwordFile);

// A new token (64 hexadecimal characters), valid until nowSeconds plus
// LOGIN_LINK_VALID_SECONDS. Creates the folder when missing and refuses one
// that others could open or that belongs to another user. False with a reason.
bool CreateLoginLink(const std::string& folder, int64_t nowSeconds, std::string* token, std::string* error);

// Takes token once: true when its file is there, is a plain file of this
// user and has not expired. The file is gone afterwards whatever the answer;
// expired links of others are cleared away too.
bool ConsumeLoginLink(const std::string& folder, const std::string& token, int64_t nowSeconds);

#endif
