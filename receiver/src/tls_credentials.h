// The receiver's TLS certificate and key, loaded from PEM files and
// reloaded in place when they are renewed: connections take the pair that
// is current when they begin.
#ifndef TALLYFORM_RECEIVER_TLS_CREDENTIALS_H
#define TALLYFORM_RECEIVER_TLS_CREDENTIALS_H

#include <memory>
#include <mutex>
#include <string>

namespace asio {
namespace ssl {
class context;
}
}  // namespace asio

class TlsCredentials {
public:
    // Loads the certificate chain and its key (TLS 1.2 and later only).
    // False with a reason when a file is unreadable or not PEM, the key
    // does not match the certificate, or the key file may be read by its
    // group or by others.
    bool Load(const std::string& certPath, const std::string& keyPath, std::string* error);
    // Loads the same files again; on failure the pair in use stays.
    bool Reload(std::string* error);
    // The pair in use (null before a Load succeeded).
    std::shared_ptr<asio::ssl::context> Current() const;
    const std::string& CertFile() const { return certFile; }

private:
    std::string certFile;
    std::string keyFile;
    mutable std::mutex mutex;
    std::shared_ptr<asio::ssl::context> current;
};

// Whether a key file is readable only by its owner; false with a reason.
bool KeyFilePrivate(const std::string& keyFile, std::string* error);

#endif
