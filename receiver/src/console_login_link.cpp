// The one-time login links' files.
#include "console_login_link.h"

#include "console_auth.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Issues and redeems login links that work once, with one small file per link. CreateLoginLink
// draws a random token, writes its expiry to a file named by the token's hash and returns the
// token. ConsumeLoginLink hashes the presented token to find that file, reads the expiry and
// removes the file. The folder is the only shared state, so separate processes can issue and
// redeem links, and both operations first check that it is private and also sweep out expired
// files.
const size_t TokenHex = 64;

bool IsTokenText(const std::string& s) {
    return s.size() == TokenHex && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The file name a token is kept under: its hash, never the token itself.
std::string FileNameOf(const std::string& token) {
    // 32 bytes give 64 digits, so file names have the same form as tokens. ClearExpired relies on
    // this when it tests names with IsTokenText.
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return HexText(digest, sizeof digest);
}

// Whether the folder is this user's own and closed to everyone else.
bool FolderIsPrivate(const std::string& folder, std::string* error) {
    struct stat st;
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test. The mask 077 covers group and others: mode 0750 leaves 050 and is refused.
    if (::lstat(folder.c_str(), &st) != 0) {
        *error = "cannot read the login link folder " + folder;
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        *error = "the login link folder " + folder +
                 " must be a folder of this user that only it can open (mode 0700)";
        return false;
    }
    return true;
}

// The expiry (seconds) a link file holds; -1 when it is not a sound link file.
int64_t ReadExpiry(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a named pipe, and O_NOFOLLOW refuses a symbolic
    // link. The later checks use the open descriptor, so they concern the very file that is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    char text[32] = {0};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
        // One byte stays unread so that the text always ends in a zero for strtoll.
        n = ::read(fd, text, sizeof text - 1);
    }
    ::close(fd);
    if (n <= 0) {
        return -1;
    }
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    // At least one digit must be read and a newline or the end must follow: "1500" and a newline
    // give 1500, while "15x" gives -1.
    return end != text && (*end == '\n' || *end == '\0') ? value : -1;
}

// Removes every link that has expired (or is not a link file).
void ClearExpired(const std::string& folder, int64_t nowSeconds) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    // Names are collected first and removed after the scan, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (!IsTokenText(name)) {
            continue;
        }
        int64_t expiry = ReadExpiry(folder + "/" + name);
        // An unsound file reads as -1 and so counts as expired. A link expiring in this very
        // second stays, in line with the test in ConsumeLoginLink.
        if (expiry < nowSeconds) {
            stale.push_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        ::unlink((folder + "/" + name).c_str());
    }
}

}  // namespace

std::string LoginLinkFolder(const std::string& passwordFile) { return passwordFile + ".links"; }

bool CreateLoginLink(const std::string& folder, int64_t nowSeconds, std::string* token, std::string* error) {
    if (sodium_init() < 0) {
        *error = "the cryptography library cannot start";
        return false;
    }
    // An existing folder is accepted here, but its owner and mode are unknown, so the privacy
    // check must follow.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot make the login link folder " + folder;
        return false;
    }
    if (!FolderIsPrivate(folder, error)) {
        return false;
    }
    ClearExpired(folder, nowSeconds);
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    std::string t = HexText(bytes, sizeof bytes);
    std::string path = folder + "/" + FileNameOf(t);
    // O_EXCL makes the open fail if the name exists, so an earlier link is never overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write a login link in " + folder;
        return false;
    }
    std::string text = std::to_string(nowSeconds + LOGIN_LINK_VALID_SECONDS) + "\n";
    bool ok =
        ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The file is closed whatever happened before, and a failed close counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        *error = "cannot write a login link in " + folder;
        return false;
    }
    *token = t;
    return true;
}

bool ConsumeLoginLink(const std::string& folder, const std::string& token, int64_t nowSeconds) {
    std::string ignored;
    if (!IsTokenText(token) || sodium_init() < 0 || !FolderIsPrivate(folder, &ignored)) {
        return false;
    }
    std::string path = folder + "/" + FileNameOf(token);
    // The expiry must be read before the unlink, which takes the file away.
    int64_t expiry = ReadExpiry(path);
    // Only the caller whose unlink removes the file has the link: of two
    // taking it at once, one wins.
    bool taken = ::unlink(path.c_str()) == 0;
    ClearExpired(folder, nowSeconds);
    // The file is gone even when the link had expired. An expiry of 1000 is still good at second
    // 1000 but not at 1001, and an unsound file's -1 fails.
    return taken && expiry >= nowSeconds;
}
