// Certificate and key for the TLS listeners, with OpenSSL through asio::ssl.
#include "tls_credentials.h"

#include <sys/stat.h>

#include <asio/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

// Loads a certificate and its key into a TLS server context and hands that context out. Load and
// Reload build the new context through MakeContext before taking the lock and swap it in only when
// it is complete, so a failure leaves the former context and paths in use. Current shares
// ownership, so a caller that holds the old context keeps it alive past a reload. OpenSSL's
// failures are worded from the oldest entry in the thread's error queue, which is emptied in the
// same step.
std::string OpenSslError() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return "unknown error";
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::shared_ptr<asio::ssl::context> MakeContext(const std::string& certFile, const std::string& keyFile,
                                                std::string* error) {
    // Comes first, so a key file with too wide a mode is refused before OpenSSL opens it.
    if (!KeyFilePrivate(keyFile, error)) {
        return nullptr;
    }
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    SSL_CTX* ctx = context->native_handle();
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                         asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
    // Sets the same floor as the options above. Changing only one of the two would not let an
    // older version in.
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // Errors left on this thread by earlier calls would otherwise be reported as the cause of a
    // failure below.
    ERR_clear_error();
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1) {
        *error = "cannot load the certificate " + certFile + ": " + OpenSslError();
        return nullptr;
    }
    // The certificate has to be loaded before the key, because OpenSSL compares the key with it
    // here and can then report a mismatch.
    if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // Peeking leaves the error in the queue, so OpenSslError can still read it in the other
        // branch.
        if (ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH) {
            ERR_clear_error();
            *error = "the key " + keyFile + " does not belong to the certificate " + certFile;
        } else {
            *error = "cannot load the key " + keyFile + ": " + OpenSslError();
        }
        return nullptr;
    }
    if (SSL_CTX_check_private_key(ctx) != 1) {
        *error = "the key " + keyFile + " does not belong to the certificate " + certFile;
        ERR_clear_error();
        return nullptr;
    }
    return context;
}

}  // namespace

bool KeyFilePrivate(const std::string& keyFile, std::string* error) {
    struct stat info;
    if (::stat(keyFile.c_str(), &info) != 0) {
        *error = "cannot read the key " + keyFile;
        return false;
    }
    // Mode 0640 fails on the group's read bit; 0600 passes.
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        *error = "the key " + keyFile + " may be read by others than its owner (chmod 600 it)";
        return false;
    }
    return true;
}

bool TlsCredentials::Load(const std::string& certPath, const std::string& keyPath, std::string* error) {
    std::shared_ptr<asio::ssl::context> context = MakeContext(certPath, keyPath, error);
    if (!context) {
        return false;
    }
    // Paths and context change under one lock, so Reload cannot pick up a certificate path from
    // one Load and a key path from another.
    std::lock_guard<std::mutex> lock(mutex);
    certFile = certPath;
    keyFile = keyPath;
    current = context;
    return true;
}

bool TlsCredentials::Reload(std::string* error) {
    std::string certPath;
    std::string keyPath;
    {
        // Copies the paths and lets go of the lock, so Current does not wait while files are read.
        std::lock_guard<std::mutex> lock(mutex);
        certPath = certFile;
        keyPath = keyFile;
    }
    std::shared_ptr<asio::ssl::context> context = MakeContext(certPath, keyPath, error);
    if (!context) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    current = context;
    return true;
}

std::shared_ptr<asio::ssl::context> TlsCredentials::Current() const {
    // Copying a shared_ptr while another thread assigns it is a data race, so even this read takes
    // the lock.
    std::lock_guard<std::mutex> lock(mutex);
    return current;
}
