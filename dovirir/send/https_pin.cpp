// The pin check: the SHA-256 digest of the server certificate's
// SubjectPublicKeyInfo in its DER form, which is what
// "openssl x509 -pubkey | openssl pkey -pubin -outform DER | openssl dgst -sha256"
// digests.
#include "https_steps.h"

#include <string.h>

int ServerKeyMatchesPin(HttpsJob* job) {
    const HttpsApi& api = job->api;
    PCCERT_CONTEXT certificate = NULL;
    DWORD size = sizeof certificate;
    if (!api.queryOption(job->request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) ||
        certificate == NULL) {
        return 0;
    }
    BYTE* encoded = NULL;
    DWORD encodedBytes = 0;
    int matches = 0;
    if (api.encodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                         &certificate->pCertInfo->SubjectPublicKeyInfo, CRYPT_ENCODE_ALLOC_FLAG, NULL,
                         &encoded, &encodedBytes)) {
        BYTE digest[HTTPS_PIN_BYTES];
        DWORD digestBytes = sizeof digest;
        if (api.hashCertificate(0, CALG_SHA_256, 0, encoded, encodedBytes, digest, &digestBytes) &&
            digestBytes == sizeof digest) {
            for (int i = 0; i < job->pinCount; ++i) {
                matches |= memcmp(digest, job->pins[i], sizeof digest) == 0;
            }
        }
        LocalFree(encoded);
    }
    api.freeCertificate(certificate);
    return matches;
}
