// The disclosure answer for the support library. The export is bound at run
// time, never imported: a support library that predates it must still load.
#include "delivery/disclosure_answer.h"

#include "state/module_state.h"
#include "supportlib/dovirir.h"

namespace {

typedef void(WINAPI* SetDisclosureProc)(LONG answer);

// The support library's TalySetDisclosure, or NULL when it has none.
SetDisclosureProc FindSetDisclosure(void) {
    // The module the import of TalySendFile was bound to, whatever its file
    // is called; its reference count is the import's and stays as it is.
    HMODULE library = NULL;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&TalySendFile), &library)) {
        return NULL;
    }
    return reinterpret_cast<SetDisclosureProc>(
        GetProcAddress(library, MAKEINTRESOURCEA(DOVIRIR_ORD_SET_DISCLOSURE)));
}

}  // namespace

LONG DisclosureAnswerForSend(void) {
    if (!disclosureAnswered) {
        return DOVIRIR_DISCLOSURE_NONE;
    }
    return discloseToThirdParties != 0 ? DOVIRIR_DISCLOSURE_YES : DOVIRIR_DISCLOSURE_NO;
}

void PassDisclosureAnswer(void) {
    SetDisclosureProc setDisclosure = FindSetDisclosure();
    if (setDisclosure != NULL) {
        setDisclosure(DisclosureAnswerForSend());
    }
}
