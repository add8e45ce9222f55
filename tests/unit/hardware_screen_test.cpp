// The hardware confirmation screen, driven through the real dialog the way a
// user drives it: what it shows when it opens, the sound card, include and
// disclosure answers it stores on OK (button or Enter), a close request that
// changes nothing, and Escape and other commands that leave it open.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "fixed_text.h"
#include "record/reg_record.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "survey/hardware_screen.h"
#include "record/sound_cards_text.h"
#include "survey/survey.h"
#include "module_instance_override.h"

namespace {

// The code as the survey of a plain machine leaves it.
const char SurveyedCode[] = "XX3161121611";

// The sound-card buttons that are checked, in identifier order.
std::vector<int> CheckedSoundCards(HWND screen) {
    std::vector<int> checked;
    for (int id = IDC_SOUND_FIRST; id <= IDC_SOUND_LAST; ++id) {
        if (IsChecked(screen, id)) {
            checked.push_back(id);
        }
    }
    return checked;
}

// The control that has the focus while the screen is the active window.
// Tests of other programs running at the same time may hold the foreground,
// and with it the focus; activating the screen gives the focus back to the
// control the dialog manager remembers for it. The foreground can be taken
// again at any moment, leaving no focused control here: a focus of 0 means
// activate once more.
int FocusWhenActive(HWND screen) {
    int focus = 0;
    for (int attempt = 0; attempt < 50 && focus == 0; ++attempt) {
        SetForegroundWindow(screen);
        focus = FocusId(screen);
    }
    return focus;
}

// A record as the flow hands it to the screen after a survey, a hidden host
// window that owns the screen, and the disclosure flag at its value when the
// module is loaded.
class HardwareScreen : public testing::Test, public ScreenFixture {
protected:
    void SetUp() override {
        Put(record.cpuName, "80486");
        Put(record.fpuName, "Present");
        Put(record.memoryText, "1024 KB");
        Put(record.videoName, "VGA");
        Put(record.floppyList, "A (1.44M)");
        Put(record.hardDiskList, "C (540) D (200)");
        Put(record.otherDriveList, "E (CD)");
        Put(record.deviceCount2Text, "2");
        Put(record.deviceCount1Text, "1");
        Put(record.mouseName, "PS/2");
        Put(record.systemString, "Test machine");
        Put(record.versionString1, "DOS 6.22");
        Put(record.windowsVersion, "Windows 3.11");
        Put(record.configCode, SurveyedCode);
        record.hardwareIncluded = 1;
        discloseToThirdParties = 1;
    }
    void TearDown() override { discloseToThirdParties = 1; }

    DialogRun Drive(const std::vector<DialogStep>& steps) {
        return RunDialogs([&] { return static_cast<INT_PTR>(ShowHardware(owner, &record)); }, steps);
    }

    // The code with position 11 replaced.
    static std::string CodeWithIncluded(char included) {
        std::string code = SurveyedCode;
        code[CONFIG_POS_HARDWARE_INCLUDED - 1] = included;
        return code;
    }
};

TEST_F(HardwareScreen, OpensCentredWithTheSurveyTextsAndBothQuestionsAtYes) {
    DialogRun run = Drive({[&](HWND d) {
        EXPECT_EQ(Caption(d), "Hardware Configuration");
        EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
        EXPECT_EQ(GetWindowLongPtrA(d, DWLP_USER), reinterpret_cast<LONG_PTR>(&record));
        EXPECT_EQ(GetItemText(d, IDC_HW_CPU), "80486");
        EXPECT_EQ(GetItemText(d, IDC_HW_MEMORY), "1024 KB");
        EXPECT_EQ(GetItemText(d, IDC_HW_VIDEO), "VGA");
        EXPECT_EQ(GetItemText(d, IDC_HW_HARD_DISKS), "C (540) D (200)");
        EXPECT_EQ(GetItemText(d, IDC_HW_MOUSE), "PS/2");
        EXPECT_TRUE(CheckedSoundCards(d).empty()) << "a new record has no sound card chosen";
        EXPECT_TRUE(IsChecked(d, IDC_INCLUDE_YES));
        EXPECT_FALSE(IsChecked(d, IDC_INCLUDE_NO));
        EXPECT_TRUE(IsChecked(d, IDC_DISCLOSE_YES));
        EXPECT_FALSE(IsChecked(d, IDC_DISCLOSE_NO));
        // The focus is on OK, although the checked radio buttons ahead of it
        // have become tab stops.
        EXPECT_EQ(FocusWhenActive(d), IDOK);

        RECT desktop;
        RECT window;
        GetWindowRect(GetDesktopWindow(), &desktop);
        GetWindowRect(d, &window);
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        EXPECT_EQ(window.left, ((desktop.right - desktop.left) - width) / 2);
        EXPECT_EQ(window.top, ((desktop.bottom - desktop.top) - height) / 2);
        RECT client;
        RECT templateSize = {0, 0, 291, 215};
        GetClientRect(d, &client);
        MapDialogRect(d, &templateSize);
        EXPECT_EQ(client.right, templateSize.right) << "centring keeps the template's size";
        EXPECT_EQ(client.bottom, templateSize.bottom);
        Click(d, IDOK);
    }});
    EXPECT_EQ(run.result, 1);
    EXPECT_STREQ(record.soundCardCode, "07");
    EXPECT_EQ(std::string(record.configCode), SurveyedCode);
    EXPECT_EQ(record.hardwareIncluded, 1);
    EXPECT_EQ(discloseToThirdParties, 1);
}

// A machine on which the survey found nothing shows the survey's defaults.
TEST_F(HardwareScreen, ShowsTheSurveyDefaultsOfAMachineWithNothingFound) {
    FakeDovirirReset();
    FakeDovirirScript* s = FakeDovirirGetScript();
    s->cpuType = 0;
    s->memoryKb1 = 0;
    s->memoryKb2 = 0;
    s->videoType = 0;
    s->driveCount = 0;
    s->mouseType = 0;
    memset(&record, 0, sizeof record);
    memset(record.configCode, 'X', CONFIG_CODE_CHARS);
    SurveyHardware(&record);

    DialogRun run = Drive({[&](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_HW_CPU), "Unknown");
        EXPECT_EQ(GetItemText(d, IDC_HW_MEMORY), "0 KB");
        EXPECT_EQ(GetItemText(d, IDC_HW_VIDEO), "Unknown");
        EXPECT_EQ(GetItemText(d, IDC_HW_HARD_DISKS), "");
        EXPECT_EQ(GetItemText(d, IDC_HW_MOUSE), "None");
        Click(d, IDOK);
    }});
    EXPECT_EQ(run.result, 1);
}

// The sound card: which button is checked when the screen opens, what the
// user clicks, and the code OK stores.
struct SoundCardCase {
    const char* name;
    const char* codeBefore;  // soundCardCode when the screen opens
    int checkedAtOpen;       // 0: no button checked
    int click;               // 0: the user chooses none
    const char* codeAfter;
};

void PrintTo(const SoundCardCase& c, std::ostream* os) { *os << c.name; }

const SoundCardCase SoundCards[] = {
    {"NoneChosen", "", 0, 0, "07"},
    {"Ensoniq", "", 0, IDC_SOUND_ENSONIQ, "00"},
    {"SoundBlaster", "", 0, IDC_SOUND_BLASTER, "04"},
    {"NoCard", "", 0, IDC_SOUND_NONE, "05"},
    {"Other", "", 0, IDC_SOUND_OTHER, "06"},
    {"RolandChosenBefore", "03", IDC_SOUND_ROLAND, 0, "03"},
    {"RolandChangedToSoundBlaster", "03", IDC_SOUND_ROLAND, IDC_SOUND_BLASTER, "04"},
    {"OtherChosenBefore", "06", IDC_SOUND_OTHER, 0, "06"},
    {"UnknownBefore", "07", 0, 0, "07"},
};

class SoundCard : public HardwareScreen, public testing::WithParamInterface<SoundCardCase> {};

TEST_P(SoundCard, OpensWithTheChosenButtonAndOkStoresTheCode) {
    const SoundCardCase& c = GetParam();
    Put(record.soundCardCode, c.codeBefore);
    DialogRun run = Drive({[&](HWND d) {
        std::vector<int> expected;
        if (c.checkedAtOpen != 0) {
            expected.push_back(c.checkedAtOpen);
        }
        EXPECT_EQ(CheckedSoundCards(d), expected);
        // OK has the focus whichever card was chosen before.
        EXPECT_EQ(FocusWhenActive(d), IDOK);
        if (c.click != 0) {
            Click(d, c.click);
            EXPECT_EQ(CheckedSoundCards(d), std::vector<int>{c.click}) << "one card at a time";
        }
        Click(d, IDOK);
    }});
    EXPECT_EQ(run.result, 1);
    EXPECT_STREQ(record.soundCardCode, c.codeAfter);
}

INSTANTIATE_TEST_SUITE_P(Choices, SoundCard, testing::ValuesIn(SoundCards),
                         [](const testing::TestParamInfo<SoundCardCase>& p) {
                             return std::string(p.param.name);
                         });

// No to the include question takes the hardware out of the outputs; the
// next showing asks again from Yes, and its OK puts it back.
TEST_F(HardwareScreen, IncludeNoClearsPositionElevenAndTheNextShowingStartsAtYes) {
    DialogRun first = Drive({[](HWND d) {
        Click(d, IDC_INCLUDE_NO);
        EXPECT_FALSE(IsChecked(d, IDC_INCLUDE_YES));
        Click(d, IDOK);
    }});
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(std::string(record.configCode), CodeWithIncluded('0')) << "only position 11 changes";
    EXPECT_EQ(record.hardwareIncluded, 0);
    EXPECT_EQ(discloseToThirdParties, 1) << "the disclosure answer was Yes";

    DialogRun second = Drive({[](HWND d) {
        EXPECT_TRUE(IsChecked(d, IDC_INCLUDE_YES));
        EXPECT_FALSE(IsChecked(d, IDC_INCLUDE_NO));
        Click(d, IDOK);
    }});
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(std::string(record.configCode), SurveyedCode);
    EXPECT_EQ(record.hardwareIncluded, 1);
}

// No to the disclosure question clears the module-wide flag; a later
// registration opens the screen at Yes again and its OK sets the flag anew.
TEST_F(HardwareScreen, DisclosureNoClearsTheFlagAndALaterShowingSetsItAnew) {
    DialogRun first = Drive({[](HWND d) {
        Click(d, IDC_DISCLOSE_NO);
        EXPECT_FALSE(IsChecked(d, IDC_DISCLOSE_YES));
        Click(d, IDOK);
    }});
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(discloseToThirdParties, 0);
    EXPECT_EQ(record.hardwareIncluded, 1) << "the include answer was Yes";
    EXPECT_EQ(std::string(record.configCode), SurveyedCode);

    record.soundCardCode[0] = '\0';  // a later registration's record has no card chosen yet
    DialogRun second = Drive({[](HWND d) {
        EXPECT_TRUE(IsChecked(d, IDC_DISCLOSE_YES));
        EXPECT_FALSE(IsChecked(d, IDC_DISCLOSE_NO));
        Click(d, IDOK);
    }});
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(discloseToThirdParties, 1);
}

// A close request ends the screen with Register Later and keeps nothing of
// what the user had changed on it.
TEST_F(HardwareScreen, CloseRequestEndsWithRegisterLaterAndChangesNothing) {
    for (int flagBefore : {1, 0}) {
        SCOPED_TRACE("discloseToThirdParties before: " + std::to_string(flagBefore));
        discloseToThirdParties = flagBefore;
        DialogRun run = Drive({[flagBefore](HWND d) {
            Click(d, IDC_SOUND_BLASTER);
            Click(d, IDC_INCLUDE_NO);
            Click(d, flagBefore ? IDC_DISCLOSE_NO : IDC_DISCLOSE_YES);
            RequestClose(d);
        }});
        EXPECT_EQ(run.result, ID_REGISTER_LATER);
        EXPECT_STREQ(record.soundCardCode, "");
        EXPECT_EQ(std::string(record.configCode), SurveyedCode);
        EXPECT_EQ(record.hardwareIncluded, 1);
        EXPECT_EQ(discloseToThirdParties, flagBefore);
    }
}

// Escape, the Cancel command and commands of buttons the screen does not
// have leave it open with nothing stored; Enter then confirms, as OK does:
// there is no default push button to take it.
TEST_F(HardwareScreen, EscapeAndOtherCommandsAreIgnoredAndEnterConfirms) {
    HWND screen = NULL;
    auto stillOpenWithNothingStored = [&](HWND d) {
        EXPECT_EQ(d, screen) << "another dialog took input";
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_STREQ(record.soundCardCode, "");
    };
    DialogRun run = Drive({
        [&](HWND d) {
            screen = d;
            PressKey(d, VK_ESCAPE);
        },
        [&](HWND d) {
            stillOpenWithNothingStored(d);
            PressCommand(d, IDCANCEL);
        },
        [&](HWND d) {
            stillOpenWithNothingStored(d);
            PressCommand(d, ID_REGISTER_LATER);
        },
        [&](HWND d) {
            stillOpenWithNothingStored(d);
            PressCommand(d, ID_CONTINUE);
        },
        [&](HWND d) {
            stillOpenWithNothingStored(d);
            PressKey(d, VK_RETURN);
        },
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.screens.size(), 1u);
    EXPECT_STREQ(record.soundCardCode, "07");
}

// With the focus on a radio button there is still no default button to
// take Enter: the dialog manager sends OK.
TEST_F(HardwareScreen, EnterOnARadioButtonConfirmsWithTheAnswersGiven) {
    DialogRun run = Drive({
        [](HWND d) {
            Click(d, IDC_SOUND_OTHER);
            Click(d, IDC_INCLUDE_NO);
            Click(d, IDC_DISCLOSE_NO);
        },
        [](HWND d) {
            EXPECT_EQ(FocusWhenActive(d), IDC_DISCLOSE_NO);
            PressKey(d, VK_RETURN);
        },
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_STREQ(record.soundCardCode, "06");
    EXPECT_EQ(std::string(record.configCode), CodeWithIncluded('0'));
    EXPECT_EQ(record.hardwareIncluded, 0);
    EXPECT_EQ(discloseToThirdParties, 0);
}

TEST_F(HardwareScreen, PassesOnMinusOneWhenItCannotBeCreated) {
    const ModuleInstanceOverride noTemplates(GetModuleHandleA("kernel32.dll"));  // holds no such template
    DialogRun run = Drive({});
    EXPECT_EQ(run.result, -1);
    EXPECT_STREQ(record.soundCardCode, "");
}

}  // namespace
