// The system functions of the HTTPS transport: WinHTTP for the connection
// and CRYPT32 for the server's public key, both loaded at run time, so that
// the library still loads on a system without them (where HTTPS then fails
// to connect) and imports only what every system has.
#ifndef TALLYFORM_DOVIRIR_HTTPS_API_H
#define TALLYFORM_DOVIRIR_HTTPS_API_H

#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

struct HttpsApi {
    HMODULE winhttp;
    HMODULE crypt32;
    decltype(&WinHttpOpen) open;
    decltype(&WinHttpConnect) connect;
    decltype(&WinHttpOpenRequest) openRequest;
    decltype(&WinHttpSetOption) setOption;
    decltype(&WinHttpQueryOption) queryOption;
    decltype(&WinHttpSetTimeouts) setTimeouts;
    decltype(&WinHttpSendRequest) sendRequest;
    decltype(&WinHttpWriteData) writeData;
    decltype(&WinHttpReceiveResponse) receiveResponse;
    decltype(&WinHttpQueryHeaders) queryHeaders;
    decltype(&WinHttpCloseHandle) closeHandle;
    decltype(&WinHttpGetDefaultProxyConfiguration) getDefaultProxy;
    decltype(&WinHttpGetIEProxyConfigForCurrentUser) getUserProxy;
    decltype(&WinHttpGetProxyForUrl) getProxyForUrl;
    decltype(&CryptEncodeObjectEx) encodeObject;
    decltype(&CryptHashCertificate) hashCertificate;
    decltype(&CertFreeCertificateContext) freeCertificate;
};

// Loads both libraries from the system directory and finds every function.
// Returns 1, or 0 (with nothing left loaded) when any is missing.
int LoadHttpsApi(HttpsApi* api);

// Lets go of what LoadHttpsApi loaded.
void FreeHttpsApi(HttpsApi* api);

#endif
