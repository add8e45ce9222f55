/*
 * Runs a real registration with a journey's steps and deals with the status window, which is
 * recognised by its caption alone.
 */
#include "sent_registration.h"

#include "linux_side.h"
#include "tallyform.h"

const char TransmissionStatusCaption[] = "Modem Transmission Status";

LONG RegisterPassingTheStatusWindow(HWND host, Journey* journey) {
    RegCounters counters = {};
    LONG registered = 0;
    RunJourney(
        journey,
        [&] { return static_cast<INT_PTR>(Tallyform_Register(host, 0, 1, 0, &counters, &registered)); },
        [](HWND d) { return Caption(d) == TransmissionStatusCaption; });
    return registered;
}

bool CancelInTheStatusWindow(UINT_PTR timer) {
    HWND status = FindWindowA(NULL, TransmissionStatusCaption);
    if (status == NULL) {
        return false;
    }
    // Ended first because the click is handled before SendMessageA returns, and a further tick in
    // that time could press Cancel again.
    KillTimer(NULL, timer);
    SendMessageA(GetDlgItem(status, IDCANCEL), BM_CLICK, 0, 0);
    return true;
}

void UseTempFolderIn(const std::string& unixFolder) {
    std::string temp = WindowsPath(unixFolder) + "\\tmp\\";
    CreateDirectoryA(temp.c_str(), NULL);
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());
}
