#include "https_api.h"

#include <string.h>

#include "dovirir/module/system_library.h"

namespace {

// Finds name in module into *slot; 0 when it is not there.
template <typename Function>
int Find(HMODULE module, const char* name, Function* slot) {
    FARPROC found = module != NULL ? GetProcAddress(module, name) : NULL;
    *slot = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
    return found != NULL;
}

}  // namespace

int LoadHttpsApi(HttpsApi* api) {
    memset(api, 0, sizeof *api);
    api->winhttp = LoadSystemLibrary("winhttp.dll");
    api->crypt32 = LoadSystemLibrary("crypt32.dll");
    HMODULE w = api->winhttp;
    HMODULE c = api->crypt32;
    int found =
        Find(w, "WinHttpOpen", &api->open) & Find(w, "WinHttpConnect", &api->connect) &
        Find(w, "WinHttpOpenRequest", &api->openRequest) & Find(w, "WinHttpSetOption", &api->setOption) &
        Find(w, "WinHttpQueryOption", &api->queryOption) & Find(w, "WinHttpSetTimeouts", &api->setTimeouts) &
        Find(w, "WinHttpSendRequest", &api->sendRequest) & Find(w, "WinHttpWriteData", &api->writeData) &
        Find(w, "WinHttpReceiveResponse", &api->receiveResponse) &
        Find(w, "WinHttpQueryHeaders", &api->queryHeaders) &
        Find(w, "WinHttpCloseHandle", &api->closeHandle) &
        Find(w, "WinHttpGetDefaultProxyConfiguration", &api->getDefaultProxy) &
        Find(w, "WinHttpGetIEProxyConfigForCurrentUser", &api->getUserProxy) &
        Find(w, "WinHttpGetProxyForUrl", &api->getProxyForUrl) &
        Find(c, "CryptEncodeObjectEx", &api->encodeObject) &
        Find(c, "CryptHashCertificate", &api->hashCertificate) &
        Find(c, "CertFreeCertificateContext", &api->freeCertificate);
    if (!found) {
        FreeHttpsApi(api);
        return 0;
    }
    return 1;
}

void FreeHttpsApi(HttpsApi* api) {
    if (api->winhttp != NULL) {
        FreeLibrary(api->winhttp);
    }
    if (api->crypt32 != NULL) {
        FreeLibrary(api->crypt32);
    }
    memset(api, 0, sizeof *api);
}
