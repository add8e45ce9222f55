#include "https_job.h"

#include "supportlib/dovirir.h"

namespace {

void Release(HttpsJob* job) {
    if (InterlockedDecrement(&job->references) == 0) {
        FreeHttpsApi(&job->api);
        CloseHandle(job->finished);
        DeleteCriticalSection(&job->lock);
        HeapFree(GetProcessHeap(), 0, job);
    }
}

DWORD WINAPI StepThread(void* parameter) {
    HttpsJob* job = static_cast<HttpsJob*>(parameter);
    HMODULE module = job->stepModule;
    job->stepResult = job->step(job);
    SetEvent(job->finished);
    Release(job);
    FreeLibraryAndExitThread(module, 0);
    return 0;
}

void CloseHandleOnce(HttpsJob* job, HINTERNET* slot) {
    if (*slot != NULL) {
        job->api.closeHandle(*slot);
        *slot = NULL;
    }
}

}  // namespace

long NewHttpsJob(HttpsJob** out) {
    *out = NULL;
    HttpsJob* job = static_cast<HttpsJob*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(HttpsJob)));
    if (job == NULL) {
        return DOVIRIR_ERR_MEMORY;
    }
    job->finished = CreateEventA(NULL, FALSE, FALSE, NULL);
    if (job->finished == NULL) {
        HeapFree(GetProcessHeap(), 0, job);
        return DOVIRIR_ERR_MEMORY;
    }
    if (!LoadHttpsApi(&job->api)) {
        CloseHandle(job->finished);
        HeapFree(GetProcessHeap(), 0, job);
        return DOVIRIR_ERR_CONNECT;
    }
    InitializeCriticalSection(&job->lock);
    job->references = 1;
    *out = job;
    return 0;
}

long RunHttpsStep(SendContext* context, HttpsJob* job, HttpsStep step, DWORD milliseconds) {
    job->step = step;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&StepThread),
                            &job->stepModule)) {
        AbandonHttpsJob(job);
        return LINK_TIMEOUT;
    }
    InterlockedIncrement(&job->references);
    HANDLE thread = CreateThread(NULL, 0, StepThread, job, 0, NULL);
    if (thread == NULL) {
        FreeLibrary(job->stepModule);
        InterlockedDecrement(&job->references);
        AbandonHttpsJob(job);
        return LINK_TIMEOUT;
    }
    CloseHandle(thread);

    DWORD start = GetTickCount();
    for (;;) {
        if (SendPump(context, 0)) {
            AbandonHttpsJob(job);
            return LINK_CANCELLED;
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            AbandonHttpsJob(job);
            return LINK_TIMEOUT;
        }
        DWORD slice = milliseconds - elapsed;
        if (slice > static_cast<DWORD>(SEND_PUMP_MS)) {
            slice = SEND_PUMP_MS;
        }
        if (MsgWaitForMultipleObjects(1, &job->finished, FALSE, slice, QS_ALLINPUT) == WAIT_OBJECT_0) {
            return job->stepResult;
        }
    }
}

int KeepHttpsHandle(HttpsJob* job, HINTERNET* slot, HINTERNET handle) {
    if (handle == NULL) {
        return 0;
    }
    EnterCriticalSection(&job->lock);
    int kept = !job->abandoned;
    if (kept) {
        *slot = handle;
    }
    LeaveCriticalSection(&job->lock);
    if (!kept) {
        job->api.closeHandle(handle);
    }
    return kept;
}

void AbandonHttpsJob(HttpsJob* job) {
    EnterCriticalSection(&job->lock);
    job->abandoned = 1;
    // The request first: a call pending on it fails at once.
    CloseHandleOnce(job, &job->request);
    CloseHandleOnce(job, &job->connection);
    CloseHandleOnce(job, &job->session);
    LeaveCriticalSection(&job->lock);
    Release(job);
}
