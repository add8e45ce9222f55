// Whole registrations through Tallyform_Register, driven through the real
// screens the way a user would, with the scripted support library standing in
// for DOVIRIR: counters, the registered flag, which screens appeared in which
// order, and what was sent or printed.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "common/record_fields.h"
#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "owner_window.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"
#include "tallyform.h"

namespace {

struct Outcome {
    LONG result;
    RegCounters counters;
    LONG registered;
    std::vector<std::string> screens;
    bool timedOut;
};

class RegistrationFlow : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDovirirReset();
        // A temporary directory of this test's own, so parallel test programs
        // never share work files.
        static char base[MAX_PATH];
        if (base[0] == '\0') {
            GetTempPathA(MAX_PATH, base);  // the machine's own, before any test changes it
        }
        static int serial = 0;
        snprintf(tempDir, sizeof tempDir, "%stf-flow-%lu-%d\\", base, GetCurrentProcessId(), ++serial);
        CreateDirectoryA(tempDir, NULL);
        SetEnvironmentVariableA("TMP", tempDir);
        SetEnvironmentVariableA("TEMP", tempDir);
    }
    void TearDown() override { RemoveDirectoryA(tempDir); }

    Outcome Run(Journey* journey, LONG suppressBypassCount = 0, LONG countRun = 1) {
        Outcome outcome = {};
        outcome.counters.timesRegistered = 5;
        outcome.counters.timesBypassed = 7;
        outcome.counters.timesRun = 9;
        outcome.registered = 3;
        DialogRun run = RunJourney(journey, [&] {
            return static_cast<INT_PTR>(Tallyform_Register(host, suppressBypassCount, countRun, 0,
                                                           &outcome.counters, &outcome.registered));
        });
        outcome.result = static_cast<LONG>(run.result);
        outcome.screens = journey->screens;
        outcome.timedOut = run.timedOut;
        return outcome;
    }

    OwnerWindow host;
    char tempDir[MAX_PATH] = {};
};

typedef std::vector<std::string> Screens;

void ExpectCounters(const Outcome& o, int registered, int bypassed, int run, LONG flag) {
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.counters.timesRegistered, registered);
    EXPECT_EQ(o.counters.timesBypassed, bypassed);
    EXPECT_EQ(o.counters.timesRun, run);
    EXPECT_EQ(o.registered, flag);
}

TEST_F(RegistrationFlow, RegisterLaterOnTheWelcomeScreenIsABypass) {
    for (LONG suppress : {0L, 1L}) {
        FakeDovirirReset();
        Journey j;
        Press(&j, "welcome", ID_REGISTER_LATER);
        Outcome o = Run(&j, suppress);
        ExpectCounters(o, 0, suppress ? 0 : 1, 1, 0);
        EXPECT_EQ(o.screens, Screens({"welcome"}));
        // The survey ran before the first screen.
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_CPU_TYPE), 1);
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 0);
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 0);
    }
}

TEST_F(RegistrationFlow, ClosingTheWelcomeOrMethodScreenIsABypass) {
    Journey j;
    On(&j, "welcome", RequestClose);
    ExpectCounters(Run(&j), 0, 1, 1, 0);

    Journey k;
    UpToMethod(&k, ID_REGISTER_LATER);
    Outcome o = Run(&k, 0, 0);
    ExpectCounters(o, 0, 1, 0, 0);
    EXPECT_EQ(o.screens, Screens({"welcome", "details", "hardware", "method"}));
}

TEST_F(RegistrationFlow, SendSucceedsThenContinue) {
    Journey j;
    UpToMethod(&j, ID_SEND);
    Outside(&j, "9");
    Press(&j, "success", ID_CONTINUE);
    Outcome o = Run(&j);
    ExpectCounters(o, 1, 0, 1, 1);
    EXPECT_EQ(o.screens, Screens({"welcome", "details", "hardware", "method", "outside", "success"}));
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 1);
    const FakeDovirirCall* send = FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE);
    EXPECT_STREQ(send->text2, "9,18005550123");
    ASSERT_TRUE(send->fileExisted);
    const std::string line(send->file, send->fileBytes);
    EXPECT_EQ(line.rfind("TFBRW\tAnne\tMarie\t12 Main St.\tFairhaven\tOR\t97555\t", 0), 0u) << line;
    // The record file is gone after the transmission.
    EXPECT_EQ(GetFileAttributesA(send->text1), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 0);
}

TEST_F(RegistrationFlow, SendSucceedsThenPrintGivesOneCardWithoutReminder) {
    Journey j;
    UpToMethod(&j, ID_SEND);
    Outside(&j, "");
    Press(&j, "success", ID_PRINT);
    Outcome o = Run(&j);
    ExpectCounters(o, 1, 0, 1, 1);
    EXPECT_EQ(o.screens.back(), "success");
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 1);
}

// A failed print is told in a message box owned by the game's window, which
// the user closes; then the registration ends as without it.
void AcknowledgePrintFailure(Journey* journey, HWND host, std::string* told) {
    journey->steps.push_back(DialogStep([host, told](HWND box) {
        EXPECT_EQ(GetWindow(box, GW_OWNER), host);
        *told = MessageBoxText(box);
        PressCommand(box, IDOK);
    }));
}

// The message for a cause, as the module's string table words it.
std::string PrintFailureMessage(UINT causeId) {
    HMODULE module = GetModuleHandleA("TALYFRM2.dll");
    char message[512] = {};
    char cause[256] = {};
    LoadStringA(module, IDS_PRINT_FAILED, message, sizeof message);
    LoadStringA(module, causeId, cause, sizeof cause);
    std::string text = message;
    const size_t at = text.find("%1");
    return at == std::string::npos ? text : text.replace(at, 2, cause);
}

TEST_F(RegistrationFlow, PrintFailingAfterASuccessfulTransmissionIsNoBypass) {
    FakeDovirirGetScript()->printResult = 3;
    Journey j;
    UpToMethod(&j, ID_SEND);
    Outside(&j, "");
    Press(&j, "success", ID_PRINT);
    std::string told;
    AcknowledgePrintFailure(&j, host, &told);
    ExpectCounters(Run(&j), 1, 0, 1, 1);
    EXPECT_EQ(told, PrintFailureMessage(IDS_PRINT_CAUSE_UNREADABLE));
}

// Each way a print fails names its cause: the card's file (which fails with
// 1 too, like a missing printer) or the library's print status.
TEST_F(RegistrationFlow, FailedPrintTellsItsCauseAndEndsAsABypass) {
    const struct {
        const char* name;
        LONG printResult;
        bool noTempFolder;
        UINT causeId;
    } cases[] = {
        {"no printer", 1, false, IDS_PRINT_CAUSE_NO_PRINTER},
        {"copy folder missing", 2, false, IDS_PRINT_CAUSE_COPY_FOLDER},
        {"cannot start", 4, false, IDS_PRINT_CAUSE_CANNOT_START},
        {"job refused", 5, false, IDS_PRINT_CAUSE_JOB_FAILED},
        {"unknown status", 77, false, IDS_PRINT_CAUSE_OTHER},
        {"card file cannot be created", 0, true, IDS_PRINT_CAUSE_CARD_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDovirirReset();
        FakeDovirirGetScript()->printResult = c.printResult;
        if (c.noTempFolder) {
            const std::string missing = std::string(tempDir) + "missing\\";
            SetEnvironmentVariableA("TMP", missing.c_str());
            SetEnvironmentVariableA("TEMP", missing.c_str());
        }
        Journey j;
        UpToMethod(&j, ID_PRINT);
        std::string told;
        AcknowledgePrintFailure(&j, host, &told);
        Outcome o = Run(&j);
        SetEnvironmentVariableA("TMP", tempDir);
        SetEnvironmentVariableA("TEMP", tempDir);
        ExpectCounters(o, 0, 1, 1, 0);
        EXPECT_FALSE(o.timedOut);
        EXPECT_EQ(told, PrintFailureMessage(c.causeId));
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), c.noTempFolder ? 0 : 1);
    }
}

TEST_F(RegistrationFlow, SuccessScreenClosedEndsRegistered) {
    Journey j;
    UpToMethod(&j, ID_SEND);
    Outside(&j, "");
    On(&j, "success", RequestClose);
    ExpectCounters(Run(&j), 1, 0, 1, 1);
}

TEST_F(RegistrationFlow, RetryAfterAFailedTransmissionWritesTheRecordFileAgain) {
    FakeDovirirGetScript()->sendResult = DOVIRIR_ERR_NO_MODEM;
    Journey j;
    UpToMethod(&j, ID_SEND);
    Outside(&j, "9");
    On(&j, "problem", [](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_MESSAGE), "Cannot find a modem.");
        FakeDovirirGetScript()->sendResult = 0;
        Click(d, ID_SEND);
    });
    Outside(&j, "");
    Press(&j, "success", ID_CONTINUE);
    Outcome o = Run(&j);
    ExpectCounters(o, 1, 0, 1, 1);
    EXPECT_EQ(o.screens, Screens({"welcome", "details", "hardware", "method", "outside", "problem", "outside",
                                  "success"}));
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 2);
    int sends = 0;
    for (int i = 0; i < FakeDovirirCallCount(); ++i) {
        const FakeDovirirCall* call = FakeDovirirCallAt(i);
        if (call->ordinal != DOVIRIR_ORD_SEND_FILE)
            continue;
        ++sends;
        EXPECT_TRUE(call->fileExisted) << "attempt " << sends;
        EXPECT_GT(call->fileBytes, 0) << "attempt " << sends;
        EXPECT_STREQ(call->text2, sends == 1 ? "9,18005550123" : "18005550123");
    }
}

TEST_F(RegistrationFlow, FailedTransmissionThenPrintShowsTheReminder) {
    FakeDovirirGetScript()->sendResult = DOVIRIR_ERR_CONNECT;
    Journey j;
    UpToMethod(&j, ID_SEND);
    Outside(&j, "");
    Press(&j, "problem", ID_PRINT);
    Press(&j, "reminder", ID_CONTINUE);
    Outcome o = Run(&j);
    ExpectCounters(o, 1, 0, 1, 1);
    EXPECT_EQ(o.screens.back(), "reminder");
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 1);
}

TEST_F(RegistrationFlow, FailedTransmissionThenRegisterLaterIsABypass) {
    FakeDovirirGetScript()->sendResult = DOVIRIR_ERR_CONNECT;
    for (LONG suppress : {0L, 1L}) {
        Journey j;
        UpToMethod(&j, ID_SEND);
        Outside(&j, "");
        Press(&j, "problem", ID_REGISTER_LATER);
        ExpectCounters(Run(&j, suppress), 0, suppress ? 0 : 1, 1, 0);
    }
}

TEST_F(RegistrationFlow, ClosingTheOutsideLineScreenDialsNothing) {
    Journey j;
    UpToMethod(&j, ID_SEND);
    On(&j, "outside", RequestClose);
    Outcome o = Run(&j);
    ExpectCounters(o, 0, 1, 1, 0);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 0);
}

TEST_F(RegistrationFlow, RecordFileThatCannotBeWrittenEndsSilently) {
    // A temporary directory that does not exist: the record file cannot be
    // created, nothing is transmitted and nothing but the run is counted.
    std::string missing = std::string(tempDir) + "missing\\";
    SetEnvironmentVariableA("TMP", missing.c_str());
    SetEnvironmentVariableA("TEMP", missing.c_str());
    Journey j;
    UpToMethod(&j, ID_SEND);
    Outside(&j, "9");
    Outcome o = Run(&j);
    ExpectCounters(o, 0, 0, 1, 0);
    EXPECT_EQ(o.screens.back(), "outside");
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 0);
}

TEST_F(RegistrationFlow, PrintThenContinueOnTheReminder) {
    Journey j;
    UpToMethod(&j, ID_PRINT);
    Press(&j, "reminder", ID_CONTINUE);
    Outcome o = Run(&j);
    ExpectCounters(o, 1, 0, 1, 1);
    EXPECT_EQ(o.screens, Screens({"welcome", "details", "hardware", "method", "reminder"}));
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 1);
    const FakeDovirirCall* print = FakeDovirirLastOf(DOVIRIR_ORD_PRINT_FILE);
    const std::string card(print->file, print->fileBytes);
    EXPECT_NE(card.find("               First name: Anne\n\r"), std::string::npos) << card;
    EXPECT_EQ(GetFileAttributesA(print->text1), INVALID_FILE_ATTRIBUTES) << "the card is deleted";
}

TEST_F(RegistrationFlow, PrintOnTheReminderPrintsASecondCopyAndEnds) {
    Journey j;
    UpToMethod(&j, ID_PRINT);
    Press(&j, "reminder", ID_PRINT);
    Outcome o = Run(&j);
    ExpectCounters(o, 1, 0, 1, 1);
    EXPECT_EQ(o.screens.back(), "reminder");
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 2);
}

TEST_F(RegistrationFlow, FailedPrintIsABypass) {
    // 124 is also ID_PRINT: a failed print must still end the registration.
    for (LONG status : {2L, 124L}) {
        FakeDovirirReset();
        FakeDovirirGetScript()->printResult = status;
        for (LONG suppress : {0L, 1L}) {
            Journey j;
            UpToMethod(&j, ID_PRINT);
            std::string told;
            AcknowledgePrintFailure(&j, host, &told);
            ExpectCounters(Run(&j, suppress), 0, suppress ? 0 : 1, 1, 0);
        }
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 2) << "status " << status;
    }
}

TEST_F(RegistrationFlow, EmptyRequiredFieldBringsTheRequiredForm) {
    Journey j;
    Press(&j, "welcome", ID_REGISTER_NOW);
    On(&j, "details", [](HWND d) {
        FillRequired(d);
        SetText(d, IDC_CITY, "");
        Click(d, ID_REGISTER_NOW);
    });
    On(&j, "required", [](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "Anne");
        SetText(d, IDC_CITY, "Fairhaven");
        Click(d, ID_REGISTER_NOW);
    });
    Press(&j, "hardware", IDOK);
    Press(&j, "method", ID_PRINT);
    Press(&j, "reminder", ID_CONTINUE);
    Outcome o = Run(&j);
    ExpectCounters(o, 1, 0, 1, 1);
    EXPECT_EQ(o.screens, Screens({"welcome", "details", "required", "hardware", "method", "reminder"}));
}

TEST_F(RegistrationFlow, HardwareScreenClosedStillLeadsToTheMethodScreen) {
    Journey j;
    UpToMethod(&j, RequestClose, ID_REGISTER_LATER);
    Outcome o = Run(&j);
    EXPECT_EQ(o.screens.back(), "method");
}

}  // namespace

namespace {

std::string LastCard() {
    const FakeDovirirCall* print = FakeDovirirLastOf(DOVIRIR_ORD_PRINT_FILE);
    return print != NULL ? std::string(print->file, print->fileBytes) : std::string();
}

// The answers of the hardware screen reach the card, and the disclosure
// answer lasts for the process but the next registration asks again.
TEST_F(RegistrationFlow, HardwareAnswersReachTheCardAndTheNextRegistrationAsksAgain) {
    Journey j;
    Press(&j, "welcome", ID_REGISTER_NOW);
    On(&j, "details", [](HWND d) {
        FillRequired(d);
        Click(d, IDC_MALE);
        Click(d, ID_REGISTER_NOW);
    });
    On(&j, "hardware", [](HWND d) {
        Click(d, IDC_INCLUDE_NO);
        Click(d, IDC_DISCLOSE_NO);
        Click(d, IDOK);
    });
    Press(&j, "method", ID_PRINT);
    Press(&j, "reminder", ID_CONTINUE);
    ExpectCounters(Run(&j), 1, 0, 1, 1);
    std::string card = LastCard();
    EXPECT_NE(card.find("                    Code: 1XXXXXXXXXXX\n\r"), std::string::npos) << card;
    EXPECT_NE(card.find("            Computer type: \n\r"), std::string::npos) << card;
    EXPECT_NE(card.find("Disclose To Third Parties: No\n\r"), std::string::npos) << card;

    FakeDovirirClearCalls();
    Journey k;
    UpToMethod(
        &k,
        [](HWND d) {
            EXPECT_TRUE(IsChecked(d, IDC_INCLUDE_YES));
            EXPECT_TRUE(IsChecked(d, IDC_DISCLOSE_YES));
            Click(d, IDC_SOUND_BLASTER);
            Click(d, IDOK);
        },
        ID_SEND);
    Outside(&k, "");
    Press(&k, "success", ID_PRINT);
    ExpectCounters(Run(&k), 1, 0, 1, 1);
    card = LastCard();
    EXPECT_NE(card.find("Disclose To Third Parties: Yes\n\r"), std::string::npos) << card;
    EXPECT_NE(card.find("               Sound Card: SoundBlaster\n\r"), std::string::npos) << card;
    const FakeDovirirCall* send = FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE);
    ASSERT_NE(send, nullptr);
    const std::string line(send->file, send->fileBytes);
    // Field 22 (sound card), code positions 1 (gender) and 11 (included).
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    ASSERT_EQ(fields.size(), static_cast<size_t>(RECORD_LINE_FIELDS)) << line;
    const size_t code = RECORD_LINE_CODE_FIRST - 1;  // code position 1
    EXPECT_EQ(fields[21], "04");
    EXPECT_EQ(fields[code], "X") << "no gender chosen";
    EXPECT_EQ(fields[code + 10], "1");
    EXPECT_EQ(fields.back(), std::string(1, fields.back()[0]) + "\r\n");
}

// --- Screens that cannot be shown ---------------------------------------------

// Refuses the creation of one dialog of this thread, counted from 1 in the
// order the dialogs are created, as a system out of resources would: the
// window is not created and the screen's DialogBoxParam returns -1.
class DialogRefusal {
public:
    explicit DialogRefusal(int which) {
        refusedDialog = which;
        dialogsCreated = 0;
        hook = SetWindowsHookExA(WH_CBT, Hook, NULL, GetCurrentThreadId());
    }
    ~DialogRefusal() { UnhookWindowsHookEx(hook); }
    DialogRefusal(const DialogRefusal&) = delete;
    DialogRefusal& operator=(const DialogRefusal&) = delete;
    bool Installed() const { return hook != NULL; }
    static bool Refused() { return dialogsCreated >= refusedDialog; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            const CBT_CREATEWNDA* create = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
            char className[16] = {};
            GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
            if (lstrcmpA(className, "#32770") == 0 && (create->lpcs->style & WS_CHILD) == 0 &&
                ++dialogsCreated == refusedDialog) {
                return 1;  // refused
            }
        }
        return CallNextHookEx(NULL, code, wParam, lParam);
    }
    static int refusedDialog;
    static int dialogsCreated;
    HHOOK hook = NULL;
};
int DialogRefusal::refusedDialog = 0;
int DialogRefusal::dialogsCreated = 0;

// A screen that cannot be shown ends the registration at once. Before
// anything was delivered it counts as neither registered nor bypassed (the
// user decided nothing): nothing is dialled and nothing printed. After a
// delivery the registration stays delivered.
TEST_F(RegistrationFlow, AScreenThatCannotBeShownEndsTheRegistration) {
    struct Case {
        const char* screen;
        int dialog;                            // the refused dialog, counted from 1
        std::function<void(Journey*)> before;  // the steps up to it
        LONG sendResult;
        int registered;
        int sends;
        int prints;
    };
    const auto filledDetails = [](Journey* j) {
        Press(j, "welcome", ID_REGISTER_NOW);
        On(j, "details", [](HWND d) {
            FillRequired(d);
            Click(d, ID_REGISTER_NOW);
        });
    };
    const Case cases[] = {
        {"welcome", 1, [](Journey*) {}, 0, 0, 0, 0},
        {"details", 2, [](Journey* j) { Press(j, "welcome", ID_REGISTER_NOW); }, 0, 0, 0, 0},
        {"required", 3,
         [](Journey* j) {
             Press(j, "welcome", ID_REGISTER_NOW);
             Press(j, "details", ID_REGISTER_NOW);
         },
         0, 0, 0, 0},
        {"hardware", 3, filledDetails, 0, 0, 0, 0},
        {"method", 4,
         [&](Journey* j) {
             filledDetails(j);
             Press(j, "hardware", IDOK);
         },
         0, 0, 0, 0},
        {"outside line", 5, [](Journey* j) { UpToMethod(j, ID_SEND); }, 0, 0, 0, 0},
        // The status window is dialog 6.
        {"problem", 7,
         [](Journey* j) {
             UpToMethod(j, ID_SEND);
             Outside(j, "9");
         },
         DOVIRIR_ERR_NO_MODEM, 0, 1, 0},
        {"success", 7,
         [](Journey* j) {
             UpToMethod(j, ID_SEND);
             Outside(j, "9");
         },
         0, 1, 1, 0},
        {"reminder", 5, [](Journey* j) { UpToMethod(j, ID_PRINT); }, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        FakeDovirirReset();
        FakeDovirirGetScript()->sendResult = c.sendResult;
        Journey j;
        c.before(&j);
        const size_t stepsBefore = j.steps.size();
        DialogRefusal refusal(c.dialog);
        ASSERT_TRUE(refusal.Installed());
        Outcome o = Run(&j);
        EXPECT_TRUE(DialogRefusal::Refused());
        EXPECT_EQ(o.screens.size(), stepsBefore) << "a screen came after the one refused";
        EXPECT_FALSE(o.timedOut) << "a screen came after the one refused";
        ExpectCounters(o, c.registered, 0, 1, c.registered);
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), c.sends);
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), c.prints);
    }
}

// --- A host that calls in again -------------------------------------------------

// What a nested Tallyform_Register call did.
struct NestedCall {
    bool made = false;
    LONG result = 0;
    RegCounters counters = {5, 7, 9};
    LONG registered = 77;
    int libraryCallsBefore = 0;
    int libraryCallsAfter = 0;
    bool hostEnabled = true;

    void Make(HWND host) {
        made = true;
        hostEnabled = IsWindowEnabled(host) != FALSE;
        libraryCallsBefore = FakeDovirirCallCount();
        result = Tallyform_Register(host, 0, 1, 0, &counters, &registered);
        libraryCallsAfter = FakeDovirirCallCount();
    }
    // Refused, and nothing touched: neither its own results nor the support
    // library (no second survey, no screens).
    void ExpectRefused() const {
        ASSERT_TRUE(made);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(counters.timesRegistered, 5);
        EXPECT_EQ(counters.timesBypassed, 7);
        EXPECT_EQ(counters.timesRun, 9);
        EXPECT_EQ(registered, 77);
        EXPECT_EQ(libraryCallsAfter, libraryCallsBefore);
    }
};

NestedCall* timerCall = nullptr;
HWND timerHost = NULL;

// The host's own timer: it fires inside whatever message loop runs.
void CALLBACK HostTimer(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    if (timerCall != nullptr && !timerCall->made) {
        timerCall->Make(timerHost);
    }
}

// Waits, dispatching the messages of window (all of this thread's for
// NULL) as a message loop does, until the host's timer has made its call,
// at most two seconds.
void PumpUntilMade(const NestedCall& call, HWND window = NULL) {
    const DWORD start = GetTickCount();
    while (!call.made && GetTickCount() - start < 2000) {
        MSG message;
        while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (!call.made) {
            Sleep(5);
        }
    }
}

// A timer of the host fires while the welcome screen's modal loop runs and
// calls Tallyform_Register: the call is refused and touches nothing; the
// registration that is open goes on as if nothing had happened.
TEST_F(RegistrationFlow, ANestedCallFromAHostTimerInsideAScreenIsRefused) {
    NestedCall nested;
    timerCall = &nested;
    timerHost = host;
    Journey j;
    On(&j, "welcome", [&](HWND d) {
        ASSERT_NE(SetTimer(host, 4711, 1, HostTimer), 0u);
        PumpUntilMade(nested);
        Click(d, ID_REGISTER_LATER);
    });
    Outcome o = Run(&j);
    timerCall = nullptr;
    nested.ExpectRefused();
    EXPECT_FALSE(nested.hostEnabled) << "the host window is disabled under a modal screen";
    ExpectCounters(o, 0, 1, 1, 0);
    EXPECT_EQ(o.screens, Screens({"welcome"}));
    // Once the registration is over, the next call is accepted again.
    Journey k;
    Press(&k, "welcome", ID_REGISTER_LATER);
    ExpectCounters(Run(&k), 0, 1, 1, 0);
}

// Between two progress reports the host's timer fires (the library, or the
// host's own code it calls back, dispatches the host window's messages).
void HostTimerDuringTheSend(int step, LONG, void*) {
    if (step == 0 && timerCall != nullptr && !timerCall->made) {
        SetTimer(timerHost, 4712, 1, HostTimer);
        PumpUntilMade(*timerCall, timerHost);
    }
}

// While the support library transmits, the modeless status window is up and
// the host's messages are dispatched: a call from the host's timer then is
// refused too, and the host window takes no input meanwhile. Afterwards it
// is enabled again.
TEST_F(RegistrationFlow, ANestedCallWhileTheLibraryTransmitsIsRefused) {
    for (LONG sendResult : {0L, static_cast<LONG>(DOVIRIR_ERR_CONNECT)}) {
        SCOPED_TRACE("send result " + std::to_string(sendResult));
        FakeDovirirReset();
        NestedCall nested;
        timerCall = &nested;
        timerHost = host;
        FakeDovirirScript* script = FakeDovirirGetScript();
        script->sendResult = sendResult;
        script->progressCount = 1;
        script->progressCode[0] = 5;
        script->sendHook = HostTimerDuringTheSend;
        Journey j;
        UpToMethod(&j, ID_SEND);
        Outside(&j, "9");
        if (sendResult == 0) {
            Press(&j, "success", ID_CONTINUE);
        } else {
            Press(&j, "problem", ID_REGISTER_LATER);
        }
        Outcome o = Run(&j);
        timerCall = nullptr;
        nested.ExpectRefused();
        EXPECT_FALSE(nested.hostEnabled) << "the host window takes input during the transmission";
        EXPECT_TRUE(IsWindowEnabled(host));
        ExpectCounters(o, sendResult == 0 ? 1 : 0, sendResult == 0 ? 0 : 1, 1, sendResult == 0 ? 1 : 0);
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 1);
    }
}

}  // namespace

// --- The disclosure answer handed to the support library ----------------------

namespace {

// The argument of every TalySetDisclosure call, in order, each checked to
// come right before a TalySendFile; and how many sends had no such call
// right before them.
struct DisclosureCalls {
    std::vector<LONG> answers;
    int sendsWithout = 0;
    int strayCalls = 0;  // TalySetDisclosure not followed by TalySendFile
};

DisclosureCalls CollectDisclosureCalls() {
    DisclosureCalls c;
    for (int i = 0; i < FakeDovirirCallCount(); ++i) {
        const FakeDovirirCall* call = FakeDovirirCallAt(i);
        if (call->ordinal == DOVIRIR_ORD_SET_DISCLOSURE) {
            c.answers.push_back(call->args[0]);
            const FakeDovirirCall* next = FakeDovirirCallAt(i + 1);
            c.strayCalls += next == NULL || next->ordinal != DOVIRIR_ORD_SEND_FILE;
        } else if (call->ordinal == DOVIRIR_ORD_SEND_FILE) {
            c.sendsWithout += i == 0 || FakeDovirirCallAt(i - 1)->ordinal != DOVIRIR_ORD_SET_DISCLOSURE;
        }
    }
    return c;
}

std::string LastSentRecord() {
    const FakeDovirirCall* send = FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE);
    return send != NULL ? std::string(send->file, send->fileBytes) : std::string();
}

// The player's answer goes to the library just before each TalySendFile: yes,
// no, or none when the hardware screen of this registration was closed
// unanswered, even after an earlier registration in the process answered Yes
// (the module's flag then still says yes for the card, but this player gave
// no consent). A Retry passes it again before the second send. The record
// file is the same whatever the answer.
TEST_F(RegistrationFlow, TheDisclosureAnswerGoesToTheLibraryJustBeforeEachSend) {
    auto answer = [](int button) {
        return [button](HWND d) {
            Click(d, button);
            Click(d, IDOK);
        };
    };
    struct Case {
        const char* name;
        std::function<void(HWND)> hardware;
        LONG firstSendResult;  // a failure brings the problem screen and a Retry
        std::vector<LONG> expected;
    };
    const Case cases[] = {
        {"yes", answer(IDC_DISCLOSE_YES), 0, {DOVIRIR_DISCLOSURE_YES}},
        // Right after a Yes: the module's flag still says yes.
        {"closed unanswered", RequestClose, 0, {DOVIRIR_DISCLOSURE_NONE}},
        {"no", answer(IDC_DISCLOSE_NO), 0, {DOVIRIR_DISCLOSURE_NO}},
        {"no, sent twice",
         answer(IDC_DISCLOSE_NO),
         DOVIRIR_ERR_CONNECT,
         {DOVIRIR_DISCLOSURE_NO, DOVIRIR_DISCLOSURE_NO}},
    };
    std::string records[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDovirirReset();
        FakeDovirirGetScript()->sendResult = c.firstSendResult;
        Journey j;
        UpToMethod(&j, c.hardware, ID_SEND);
        Outside(&j, "");
        if (c.firstSendResult != 0) {
            On(&j, "problem", [](HWND d) {
                FakeDovirirGetScript()->sendResult = 0;
                Click(d, ID_SEND);
            });
            Outside(&j, "");
        }
        Press(&j, "success", ID_CONTINUE);
        ExpectCounters(Run(&j), 1, 0, 1, 1);
        DisclosureCalls calls = CollectDisclosureCalls();
        EXPECT_EQ(calls.answers, c.expected);
        EXPECT_EQ(calls.sendsWithout, 0);
        EXPECT_EQ(calls.strayCalls, 0);
        if (c.expected[0] != DOVIRIR_DISCLOSURE_NONE) {
            records[c.expected[0] == DOVIRIR_DISCLOSURE_YES] = LastSentRecord();
        }
    }
    ASSERT_FALSE(records[0].empty());
    EXPECT_EQ(records[0], records[1]) << "the answer changed the record file";
}

// Printing hands nothing over: only a send carries the answer.
TEST_F(RegistrationFlow, PrintingPassesNoDisclosureAnswer) {
    Journey j;
    UpToMethod(
        &j,
        [](HWND d) {
            Click(d, IDC_DISCLOSE_NO);
            Click(d, IDOK);
        },
        ID_PRINT);
    Press(&j, "reminder", ID_CONTINUE);
    ExpectCounters(Run(&j), 1, 0, 1, 1);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SET_DISCLOSURE), 0);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 1);
}

}  // namespace
