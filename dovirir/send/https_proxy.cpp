// Which proxy the system's settings give for the receiver's URL.
#include "https_steps.h"

namespace {

void FreeText(wchar_t* text) {
    if (text != NULL) {
        GlobalFree(text);
    }
}

// Asks the automatic configuration (detection, or the script at
// scriptUrl) for the URL's proxy and sets it on the request. 1 when it
// gave an answer.
int ApplyAutomaticProxy(HttpsJob* job, int detect, const wchar_t* scriptUrl) {
    WINHTTP_AUTOPROXY_OPTIONS options;
    ZeroMemory(&options, sizeof options);
    if (scriptUrl != NULL) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = scriptUrl;
    }
    if (detect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = FALSE;
    WINHTTP_PROXY_INFO found;
    ZeroMemory(&found, sizeof found);
    if (!job->api.getProxyForUrl(job->session, job->url, &options, &found)) {
        return 0;
    }
    job->api.setOption(job->request, WINHTTP_OPTION_PROXY, &found, sizeof found);
    FreeText(found.lpszProxy);
    FreeText(found.lpszProxyBypass);
    return 1;
}

}  // namespace

void ApplySystemProxy(HttpsJob* job) {
    WINHTTP_PROXY_INFO fixed;
    ZeroMemory(&fixed, sizeof fixed);
    if (job->api.getDefaultProxy(&fixed)) {
        int named = fixed.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && fixed.lpszProxy != NULL;
        FreeText(fixed.lpszProxy);
        FreeText(fixed.lpszProxyBypass);
        if (named) {
            return;  // the session was opened with it
        }
    }
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user;
    ZeroMemory(&user, sizeof user);
    if (!job->api.getUserProxy(&user)) {
        return;
    }
    int applied = 0;
    if (user.fAutoDetect || user.lpszAutoConfigUrl != NULL) {
        applied = ApplyAutomaticProxy(job, user.fAutoDetect, user.lpszAutoConfigUrl);
    }
    if (!applied && user.lpszProxy != NULL) {
        WINHTTP_PROXY_INFO named;
        named.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
        named.lpszProxy = user.lpszProxy;
        named.lpszProxyBypass = user.lpszProxyBypass;
        job->api.setOption(job->request, WINHTTP_OPTION_PROXY, &named, sizeof named);
    }
    FreeText(user.lpszAutoConfigUrl);
    FreeText(user.lpszProxy);
    FreeText(user.lpszProxyBypass);
}
