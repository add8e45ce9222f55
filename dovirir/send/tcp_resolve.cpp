// An address is taken at once. A name goes to the system's resolver on a
// thread of its own, which may take seconds; meanwhile the caller's window
// is served and a cancel or the connect time ends the wait. A resolver that
// is still busy then finishes on its own: the job is freed by whichever of
// the two sides lets go of it last, and the thread holds a reference to this
// library so that it is not unloaded beneath it.
#include "tcp_resolve.h"

#include <string.h>

#include "text/append_text.h"

namespace {

struct ResolveJob {
    volatile LONG references;  // the waiting caller and the thread
    HANDLE done;               // set once the resolver has answered
    HMODULE module;            // this library, kept loaded for the thread
    char host[128];
    char service[8];
    addrinfo* result;
    int status;
};

void Release(ResolveJob* job) {
    if (InterlockedDecrement(&job->references) == 0) {
        if (job->result != NULL) {
            freeaddrinfo(job->result);
        }
        CloseHandle(job->done);
        HeapFree(GetProcessHeap(), 0, job);
    }
}

void Hints(addrinfo* hints, int flags) {
    memset(hints, 0, sizeof *hints);
    hints->ai_family = AF_UNSPEC;
    hints->ai_socktype = SOCK_STREAM;
    hints->ai_protocol = IPPROTO_TCP;
    hints->ai_flags = flags;
}

DWORD WINAPI ResolveThread(void* parameter) {
    ResolveJob* job = static_cast<ResolveJob*>(parameter);
    HMODULE module = job->module;
    WSADATA wsa;
    int started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    addrinfo hints;
    Hints(&hints, 0);
    addrinfo* result = NULL;
    int status = started ? getaddrinfo(job->host, job->service, &hints, &result) : -1;
    job->result = status == 0 ? result : NULL;
    job->status = status;
    SetEvent(job->done);
    Release(job);
    if (started) {
        WSACleanup();
    }
    FreeLibraryAndExitThread(module, 0);
    return 0;
}

// Copies text whole, or refuses it (0): a host or service name cut short
// would name another one.
int CopyBounded(char* out, size_t bytes, const char* text) {
    BoundedText copy;
    TextStart(&copy, out, bytes);
    TextAppend(&copy, text);
    return TextIsWhole(&copy);
}

}  // namespace

int ResolveHost(SendContext* context, const char* host, const char* service, DWORD milliseconds,
                addrinfo** addresses) {
    *addresses = NULL;
    addrinfo hints;
    Hints(&hints, AI_NUMERICHOST);
    if (getaddrinfo(host, service, &hints, addresses) == 0) {
        return 0;
    }
    *addresses = NULL;

    ResolveJob* job =
        static_cast<ResolveJob*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ResolveJob)));
    if (job == NULL) {
        return LINK_LOST;
    }
    if (!CopyBounded(job->host, sizeof job->host, host) ||
        !CopyBounded(job->service, sizeof job->service, service)) {
        HeapFree(GetProcessHeap(), 0, job);
        return LINK_LOST;
    }
    job->references = 2;
    job->done = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (job->done == NULL || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                                 reinterpret_cast<LPCSTR>(&ResolveThread), &job->module)) {
        if (job->done != NULL) {
            CloseHandle(job->done);
        }
        HeapFree(GetProcessHeap(), 0, job);
        return LINK_LOST;
    }
    HANDLE thread = CreateThread(NULL, 0, ResolveThread, job, 0, NULL);
    if (thread == NULL) {
        FreeLibrary(job->module);
        job->references = 1;
        Release(job);
        return LINK_LOST;
    }
    CloseHandle(thread);

    int result = LINK_TIMEOUT;
    DWORD start = GetTickCount();
    for (;;) {
        if (SendPump(context, 0)) {
            result = LINK_CANCELLED;
            break;
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            break;
        }
        DWORD slice = milliseconds - elapsed;
        if (slice > static_cast<DWORD>(SEND_PUMP_MS)) {
            slice = SEND_PUMP_MS;
        }
        if (MsgWaitForMultipleObjects(1, &job->done, FALSE, slice, QS_ALLINPUT) == WAIT_OBJECT_0) {
            // The thread has written its answer and touches the result no more.
            if (job->status == 0 && job->result != NULL) {
                *addresses = job->result;
                job->result = NULL;
                result = 0;
            } else {
                result = LINK_LOST;
            }
            break;
        }
    }
    Release(job);
    return result;
}
