// The hardware confirmation screen: shows what the survey found, asks for
// the sound card and whether the description may be sent and passed on.
#include "survey/hardware_screen.h"

#include "dialog/keyboard_access.h"
#include "dialog/screen_common.h"
#include "record/sound_cards_text.h"
#include "resources/resource.h"
#include "state/module_state.h"
#include "text/append_text.h"

namespace {

// Writes the survey's texts into their controls. The template shows five of
// them; writing to an identifier it lacks has no effect.
void ShowSurveyTexts(HWND screen, const RegRecord* record) {
    const struct {
        int controlId;
        const char* text;
    } texts[] = {
        {IDC_HW_CPU, record->cpuName},
        {IDC_HW_FPU, record->fpuName},
        {IDC_HW_MEMORY, record->memoryText},
        {IDC_HW_VIDEO, record->videoName},
        {IDC_HW_HARD_DISKS, record->hardDiskList},
        {IDC_HW_FLOPPIES, record->floppyList},
        {IDC_HW_OTHER_DRIVES, record->otherDriveList},
        {IDC_HW_DEVICE_COUNT2, record->deviceCount2Text},
        {IDC_HW_DEVICE_COUNT1, record->deviceCount1Text},
        {IDC_HW_SYSTEM, record->systemString},
        {IDC_HW_MOUSE, record->mouseName},
        {IDC_HW_VERSION1, record->versionString1},
        {IDC_HW_WINDOWS_VERSION, record->windowsVersion},
    };
    for (const auto& item : texts) {
        SetDlgItemTextA(screen, item.controlId, item.text);
    }
}

// Checks the sound card button of a code chosen earlier. The code's second
// digit selects the button; 07 (no card chosen) lies outside the group and
// leaves every button unchecked.
void CheckChosenSoundCard(HWND screen, const RegRecord* record) {
    if (record->soundCardCode[0] == '\0') {
        return;
    }
    const char digit = record->soundCardCode[1];
    if (digit < '0' || digit > '9') {
        return;
    }
    CheckRadioButton(screen, IDC_SOUND_FIRST, IDC_SOUND_LAST, IDC_SOUND_FIRST + (digit - '0'));
}

void InitHardware(HWND screen, LPARAM creationParameter) {
    KeepRecord(screen, creationParameter);
    const RegRecord* record = RecordOf(screen);
    ShowSurveyTexts(screen, record);
    CheckChosenSoundCard(screen, record);
    KeepRadioGroupReachable(screen, IDC_SOUND_FIRST, IDC_SOUND_LAST);
    CheckRadioButton(screen, IDC_INCLUDE_YES, IDC_INCLUDE_NO, IDC_INCLUDE_YES);
    CenterOnDesktop(screen);
    CheckRadioButton(screen, IDC_DISCLOSE_YES, IDC_DISCLOSE_NO, IDC_DISCLOSE_YES);
}

// Stores the answers: include question, disclosure question, sound card.
void ConfirmHardware(HWND screen) {
    RegRecord* record = RecordOf(screen);
    if (IsDlgButtonChecked(screen, IDC_INCLUDE_NO) == BST_CHECKED) {
        ConfigCodeAt(record, CONFIG_POS_HARDWARE_INCLUDED) = '0';
        record->hardwareIncluded = 0;
    } else {
        ConfigCodeAt(record, CONFIG_POS_HARDWARE_INCLUDED) = '1';
        record->hardwareIncluded = 1;
    }
    discloseToThirdParties = IsDlgButtonChecked(screen, IDC_DISCLOSE_NO) == BST_CHECKED ? 0 : 1;
    disclosureAnswered = 1;
    int soundCard = SOUND_CARD_UNKNOWN;
    for (int id = IDC_SOUND_FIRST; id <= IDC_SOUND_LAST; ++id) {
        if (IsDlgButtonChecked(screen, id) == BST_CHECKED) {
            soundCard = id - IDC_SOUND_FIRST;
        }
    }
    BoundedText out;
    TextStart(&out, record->soundCardCode, sizeof record->soundCardCode);
    TextAppendSigned(&out, soundCard, 2);
}

}  // namespace

INT_PTR CALLBACK HardwareProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitHardware(screen, lParam);
            // OK is the screen's one tab stop in its template, but checking the
            // include and disclosure answers makes those radio buttons tab stops
            // too, ahead of OK; so OK gets the focus explicitly.
            SetFocus(GetDlgItem(screen, IDOK));
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                ConfirmHardware(screen);
                EndDialog(screen, IDOK);
                return TRUE;
            }
            return FALSE;  // Cancel (Escape) and every other command: the screen stays open
        case WM_CLOSE:
            EndDialog(screen, ID_REGISTER_LATER);
            return TRUE;
        default:
            return FALSE;
    }
}

int ShowHardware(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_HARDWARE, HardwareProc, reinterpret_cast<LPARAM>(record));
}
