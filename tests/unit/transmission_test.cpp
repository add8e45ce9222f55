// The modem transmission. The scripted support library plays the
// transmission: it calls the progress callback with its codes and, before
// each call, a hook that acts on the status window the way a user would
// (Cancel, a close request).
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "delivery/modem_file.h"
#include "delivery/transmission.h"
#include "delivery/transmission_procs.h"
#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "file_bytes.h"
#include "fixed_text.h"
#include "record/reg_record.h"
#include "resources/resource.h"
#include "scratch_dir.h"
#include "screen_fixture.h"
#include "supportlib/dovirir.h"
#include "module_instance_override.h"

namespace {

const char StatusCaption[] = "Modem Transmission Status";
const char DialString[] = "9,118005550123";

struct FindByCaption {
    const char* caption;
    HWND found;
};

BOOL CALLBACK MatchStatusWindow(HWND window, LPARAM lParam) {
    FindByCaption* search = reinterpret_cast<FindByCaption*>(lParam);
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0 && Caption(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The status window of this thread, as the user sees it on the desktop, or
// NULL.
HWND FindStatusWindow() {
    FindByCaption search = {StatusCaption, NULL};
    EnumThreadWindows(GetCurrentThreadId(), MatchStatusWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int IndexOf(int ordinal) {
    for (int i = 0; i < FakeDovirirCallCount(); ++i) {
        if (FakeDovirirCallAt(i)->ordinal == ordinal) {
            return i;
        }
    }
    return -1;
}

// The progress story the library saw: "text N" for each status-text call,
// "cancel" for each cancel, in order.
std::vector<std::string> ProgressStory() {
    std::vector<std::string> story;
    for (int i = 0; i < FakeDovirirCallCount(); ++i) {
        const FakeDovirirCall* call = FakeDovirirCallAt(i);
        if (call->ordinal == DOVIRIR_ORD_STATUS_TEXT) {
            story.push_back("text " + std::to_string(call->args[0]));
        } else if (call->ordinal == DOVIRIR_ORD_CANCEL_SEND) {
            story.push_back("cancel");
        }
    }
    return story;
}

typedef std::function<void(int step, LONG code)> StepAction;

void RunStepAction(int step, LONG code, void* context) { (*static_cast<StepAction*>(context))(step, code); }

// A record ready to be sent, its record file in a folder of its own under the
// temporary directory, a hidden host window, and the scripted library.
class Transmission : public testing::Test, public ScreenFixture {
protected:
    void SetUp() override {
        FakeDovirirReset();

        char temp[MAX_PATH] = {};
        ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
        static int serial = 0;
        char name[MAX_PATH] = {};
        snprintf(name, sizeof name, "%stf_transmit_%lu_%d\\", temp,
                 static_cast<unsigned long>(GetCurrentProcessId()), ++serial);
        folder = name;
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS);

        Put(record.codePrefix, "TF");
        Put(record.productId, "BRW");
        Put(record.firstName, "Ada");
        Put(record.lastName, "Quill");
        Put(record.address, "12 Harbour Road");
        Put(record.city, "Port Ellen");
        Put(record.state, "OR");
        Put(record.zip, "97555");
        Put(record.country, "USA");
        Put(record.phone, "5035550188");
        Put(record.age, "34");
        Put(record.gender, "02");
        Put(record.purchaseDate, "03/15/95");
        Put(record.purchasePlace, "01");
        Put(record.configCode, "XXXXXXXXXXXX");
        Put(record.productName, "Testbed Racer");
        Put(record.dialString, DialString);
        Put(record.modemFilePath, (folder + "talyfrm.mdm").c_str());
        ASSERT_NE(owner.Get(), (HWND)NULL);
    }

    void TearDown() override {
        DeleteFileA(record.modemFilePath);
        DeleteFileA((folder + "expected.mdm").c_str());
        RemoveDirectoryA(folder.c_str());
    }

    // The library will report these progress codes, calling onStep before
    // each and once more (code -1) just before it returns.
    void Script(const std::vector<LONG>& codes, StepAction onStep = StepAction()) {
        FakeDovirirScript* script = FakeDovirirGetScript();
        script->progressCount = static_cast<int>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            script->progressCode[i] = codes[i];
        }
        action = onStep;
        script->sendHook = onStep ? RunStepAction : NULL;
        script->sendHookContext = &action;
    }

    LONG Transmit() { return TransmitRegistration(owner, &record); }

    // The line WriteModemFile produces for this record, written elsewhere.
    std::string ExpectedLine() {
        RegRecord copy = record;
        Put(copy.modemFilePath, (folder + "expected.mdm").c_str());
        EXPECT_EQ(WriteModemFile(&copy), 0);
        std::string bytes = ReadWholeFile(copy.modemFilePath);
        DeleteFileA(copy.modemFilePath);
        return bytes;
    }

    std::string folder;
    StepAction action;
};

// --- What goes to the library ---------------------------------------------------

TEST_F(Transmission, WritesTheRecordFileAndHandsItOverWithTheFourteenArguments) {
    const std::string expectedLine = ExpectedLine();
    ASSERT_FALSE(expectedLine.empty());
    ASSERT_FALSE(FileExists(record.modemFilePath)) << "the transmission writes the file itself";

    EXPECT_EQ(Transmit(), 0);

    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 1);
    const FakeDovirirCall* send = FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE);
    EXPECT_EQ(send->args[0], reinterpret_cast<LONG>(moduleInstance)) << "instance";
    EXPECT_EQ(send->args[1], reinterpret_cast<LONG>(owner.Get())) << "owner window";
    EXPECT_EQ(send->args[2], reinterpret_cast<LONG>(&SendProgress)) << "progress callback";
    EXPECT_EQ(send->args[3], 4);
    EXPECT_STREQ(send->text1, record.modemFilePath);
    EXPECT_STREQ(send->text2, DialString);
    EXPECT_STREQ(send->text3, "BRW");
    const LONG fixedTail[] = {2, 45, 1, 2400, 2, 2048, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(send->args[7 + i], fixedTail[i]) << "argument " << (8 + i);
    }

    // The file as it was at the moment of the call: the record's one line.
    ASSERT_TRUE(send->fileExisted);
    EXPECT_EQ(std::string(send->file, send->fileBytes), expectedLine);

    // Prepared once, before the transmission starts.
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PREPARE_SEND), 1);
    EXPECT_EQ(FakeDovirirLastOf(DOVIRIR_ORD_PREPARE_SEND)->args[0], 1);
    EXPECT_LT(IndexOf(DOVIRIR_ORD_PREPARE_SEND), IndexOf(DOVIRIR_ORD_SEND_FILE));
}

// The record file is written anew even when an earlier one is there: what
// goes out is the record as it stands at the call.
TEST_F(Transmission, ReplacesAnEarlierRecordFile) {
    HANDLE stale =
        CreateFileA(record.modemFilePath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(stale, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(stale, "stale line that is longer than nothing\r\n", 40, &written, NULL);
    CloseHandle(stale);
    Put(record.firstName, "Grace");
    const std::string expectedLine = ExpectedLine();

    Transmit();

    const FakeDovirirCall* send = FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(std::string(send->file, send->fileBytes), expectedLine);
}

// --- The status window ------------------------------------------------------------

TEST_F(Transmission, ShowsTheStatusWindowOverTheHostWhileSending) {
    HWND seen = NULL;
    Script({0}, [&](int step, LONG) {
        if (step != 0) {
            return;
        }
        seen = FindStatusWindow();
        ASSERT_NE(seen, (HWND)NULL);
        EXPECT_EQ(statusWindow, seen);
        EXPECT_TRUE(IsWindowVisible(seen));
        EXPECT_EQ(GetWindow(seen, GW_OWNER), owner);
        EXPECT_EQ(FocusId(seen), IDCANCEL);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(seen, IDCANCEL)));
        EXPECT_EQ(GetItemText(seen, IDC_MESSAGE), "");

        RECT desktop;
        RECT window;
        GetWindowRect(GetDesktopWindow(), &desktop);
        GetWindowRect(seen, &window);
        EXPECT_EQ(window.left, ((desktop.right - desktop.left) - (window.right - window.left)) / 2);
        EXPECT_EQ(window.top, ((desktop.bottom - desktop.top) - (window.bottom - window.top)) / 2);
    });

    EXPECT_EQ(Transmit(), 0);

    ASSERT_NE(seen, (HWND)NULL);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(statusWindow, (HWND)NULL);
}

// Each nonzero code brings its status line; a 0 is "no news" and leaves the
// line as it was.
TEST_F(Transmission, ShowsTheStatusLineOfEachNonzeroCode) {
    std::vector<std::string> shown;  // IDC_MESSAGE before each progress call, and at the end
    Script({3, 0, 7, 0}, [&](int, LONG) { shown.push_back(GetItemText(FindStatusWindow(), IDC_MESSAGE)); });
    FakeDovirirGetScript()->pumpMessages = 1;

    EXPECT_EQ(Transmit(), 0);

    EXPECT_EQ(shown, (std::vector<std::string>{"", "Status 3", "Status 3", "Status 7", "Status 7"}));
    EXPECT_EQ(ProgressStory(), (std::vector<std::string>{"text 3", "text 7"}));
}

// --- Cancel -------------------------------------------------------------------------

struct CancelCase {
    const char* name;
    std::vector<LONG> codes;
    int pressAt;                     // the hook step before which the user presses Cancel
    std::vector<std::string> story;  // status texts and cancels the library saw
    std::string lineAtEnd;           // the status line when the library returns
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

const CancelCase CancelCases[] = {
    // The press reaches the library at the next progress call, after that
    // call's status line.
    {"BeforeANonzeroCode", {5, 6, 7}, 1, {"text 5", "text 6", "cancel"}, "Status 6"},
    // A 0 brings no status line but still passes the cancel on.
    {"BeforeAZeroCode", {5, 0, 7}, 1, {"text 5", "cancel"}, "Status 5"},
    {"BeforeTheFirstCode", {0, 6}, 0, {"cancel"}, ""},
};

class CancelPress : public Transmission, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelPress, ReachesTheLibraryOnceAtTheNextProgressCall) {
    const CancelCase& c = GetParam();
    HWND seen = NULL;
    int cancelsAtPress = -1;
    bool enabledAtEnd = true;
    std::string lineAtEnd;
    Script(c.codes, [&](int step, LONG code) {
        if (step == c.pressAt) {
            seen = FindStatusWindow();
            ASSERT_NE(seen, (HWND)NULL);
            Click(seen, IDCANCEL);
            // Nothing reaches the library until it calls back.
            cancelsAtPress = FakeDovirirCountOf(DOVIRIR_ORD_CANCEL_SEND);
            EXPECT_EQ(cancelRequested, 1);
        }
        if (code == -1 && seen != NULL) {
            enabledAtEnd = IsWindowEnabled(GetDlgItem(seen, IDCANCEL)) != FALSE;
            lineAtEnd = GetItemText(seen, IDC_MESSAGE);
        }
    });

    EXPECT_EQ(Transmit(), DOVIRIR_ERR_USER_ABORT);

    EXPECT_EQ(cancelsAtPress, 0);
    EXPECT_EQ(ProgressStory(), c.story);
    EXPECT_EQ(cancelRequested, 0);
    EXPECT_FALSE(enabledAtEnd) << "Cancel stays disabled once pressed";
    EXPECT_EQ(lineAtEnd, c.lineAtEnd);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_FALSE(FileExists(record.modemFilePath));
}

INSTANTIATE_TEST_SUITE_P(Transmission, CancelPress, testing::ValuesIn(CancelCases),
                         [](const testing::TestParamInfo<CancelCase>& p) { return p.param.name; });

// Enter with the focus on Cancel presses it, in a message loop that hands
// keys to the dialog manager as the support library's own loop does.
TEST_F(Transmission, EnterOnTheFocusedCancelPressesIt) {
    HWND seen = NULL;
    Script({0, 6}, [&](int step, LONG) {
        if (step != 0) {
            return;
        }
        seen = FindStatusWindow();
        ASSERT_NE(seen, (HWND)NULL);
        ASSERT_EQ(FocusId(seen), IDCANCEL);
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
        PostMessageA(GetFocus(), WM_KEYUP, VK_RETURN, (1u << 31) | (1u << 30) | 1);
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(seen, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        EXPECT_EQ(cancelRequested, 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(seen, IDCANCEL)));
    });

    EXPECT_EQ(Transmit(), DOVIRIR_ERR_USER_ABORT);
    EXPECT_EQ(ProgressStory(), (std::vector<std::string>{"cancel"}));
}

// While the library hangs up after a cancel it may go on reporting; the one
// press was passed on once, and the disabled button takes no second one,
// whatever still reaches the window: a click sent to the button, Space, or
// Escape (which a loop calling IsDialogMessage turns into command 2).
TEST_F(Transmission, OnePressIsPassedOnOnceAndASecondPressIsImpossible) {
    HWND seen = NULL;
    bool enabledAfterPress = true;
    Script({5, 6, 7, 8}, [&](int step, LONG) {
        if (step == 0) {
            seen = FindStatusWindow();
            ASSERT_NE(seen, (HWND)NULL);
            Click(seen, IDCANCEL);
            enabledAfterPress = IsWindowEnabled(GetDlgItem(seen, IDCANCEL)) != FALSE;
        } else if (step == 2 && seen != NULL) {
            // The user tries again.
            Click(seen, IDCANCEL);
            PressKey(seen, VK_SPACE);
            PressKey(seen, VK_ESCAPE);
            PressCommand(seen, IDCANCEL);
        }
    });
    FakeDovirirScript* script = FakeDovirirGetScript();
    script->keepReportingAfterCancel = 1;
    script->pumpMessages = 1;

    EXPECT_EQ(Transmit(), DOVIRIR_ERR_USER_ABORT);

    EXPECT_FALSE(enabledAfterPress);
    EXPECT_EQ(ProgressStory(), (std::vector<std::string>{"text 5", "cancel", "text 6", "text 7", "text 8"}));
    EXPECT_EQ(cancelRequested, 0);
}

// After the last progress call nothing can pass a cancel on any more: the
// transmission ends on its own, and the next one does not inherit the press.
TEST_F(Transmission, APressAfterTheLastProgressCallReachesTheLibraryNever) {
    Script({4}, [&](int, LONG code) {
        if (code == -1) {
            Click(FindStatusWindow(), IDCANCEL);
        }
    });
    EXPECT_EQ(Transmit(), 0);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_CANCEL_SEND), 0);

    FakeDovirirClearCalls();
    bool enabledInNextWindow = false;
    Script({4, 5}, [&](int step, LONG) {
        if (step == 0) {
            enabledInNextWindow = IsWindowEnabled(GetDlgItem(FindStatusWindow(), IDCANCEL)) != FALSE;
        }
    });
    EXPECT_EQ(Transmit(), 0);
    EXPECT_EQ(ProgressStory(), (std::vector<std::string>{"text 4", "text 5"}));
    EXPECT_TRUE(enabledInNextWindow) << "every transmission opens with Cancel available";
}

// --- Closing the status window --------------------------------------------------

TEST_F(Transmission, AClosedStatusWindowDisappearsAndTheTransmissionGoesOnUncancelled) {
    HWND seen = NULL;
    bool shownAfterClose = true;
    bool staleHandle = false;
    Script({5, 6, 7}, [&](int step, LONG) {
        // Never a handle of a window that is gone.
        staleHandle = staleHandle || (statusWindow != NULL && !IsWindow(statusWindow));
        if (step == 0) {
            seen = FindStatusWindow();
            ASSERT_NE(seen, (HWND)NULL);
            RequestClose(seen);
        } else if (step == 1) {
            // The close request has been dispatched by now.
            shownAfterClose = IsWindow(seen) && IsWindowVisible(seen);
        }
    });
    FakeDovirirGetScript()->pumpMessages = 1;

    EXPECT_EQ(Transmit(), 0);

    EXPECT_FALSE(shownAfterClose);
    EXPECT_FALSE(staleHandle);
    EXPECT_EQ(ProgressStory(), (std::vector<std::string>{"text 5", "text 6", "text 7"}));
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(statusWindow, (HWND)NULL);
    EXPECT_FALSE(FileExists(record.modemFilePath));
    EXPECT_TRUE(IsWindow(owner));
}

// --- After the transmission -------------------------------------------------------

struct EndCase {
    const char* name;
    LONG sendResult;
    std::vector<LONG> codes;
    int pressAt;  // -1: no Cancel
    LONG expected;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const EndCase EndCases[] = {
    {"Success", 0, {1, 2}, -1, 0},
    {"Failure", DOVIRIR_ERR_CONNECT, {1, 2}, -1, DOVIRIR_ERR_CONNECT},
    {"FailureWithoutProgress", DOVIRIR_ERR_NO_MODEM, {}, -1, DOVIRIR_ERR_NO_MODEM},
    {"UnknownCode", 4711, {1}, -1, 4711},
    {"Cancelled", 0, {1, 2, 3}, 1, DOVIRIR_ERR_USER_ABORT},
};

class TransmissionEnd : public Transmission, public testing::WithParamInterface<EndCase> {};

TEST_P(TransmissionEnd, ReturnsTheLibraryResultWithTheWindowGoneAndTheFileDeleted) {
    const EndCase& c = GetParam();
    FakeDovirirGetScript()->sendResult = c.sendResult;
    HWND seen = NULL;
    Script(c.codes, [&](int step, LONG) {
        if (seen == NULL) {
            seen = FindStatusWindow();
        }
        if (step == c.pressAt) {
            Click(seen, IDCANCEL);
        }
    });

    EXPECT_EQ(Transmit(), c.expected);

    ASSERT_NE(seen, (HWND)NULL);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(FindStatusWindow(), (HWND)NULL);
    EXPECT_EQ(statusWindow, (HWND)NULL);
    EXPECT_FALSE(FileExists(record.modemFilePath));
    EXPECT_TRUE(FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE)->fileExisted);
}

INSTANTIATE_TEST_SUITE_P(Transmission, TransmissionEnd, testing::ValuesIn(EndCases),
                         [](const testing::TestParamInfo<EndCase>& p) { return p.param.name; });

TEST_F(Transmission, RunsWithoutAStatusWindowWhenItCannotBeCreated) {
    const ModuleInstanceOverride noTemplates(GetModuleHandleA("kernel32.dll"));  // holds no such template
    bool windowFound = true;
    Script({5, 0, 6}, [&](int step, LONG) {
        if (step == 0) {
            windowFound = FindStatusWindow() != NULL;
        }
    });
    FakeDovirirGetScript()->sendResult = DOVIRIR_ERR_LOGON;

    EXPECT_EQ(Transmit(), DOVIRIR_ERR_LOGON);

    EXPECT_FALSE(windowFound);
    EXPECT_EQ(ProgressStory(), (std::vector<std::string>{"text 5", "text 6"}));
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 1);
    EXPECT_TRUE(FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE)->fileExisted);
    EXPECT_FALSE(FileExists(record.modemFilePath));
}

// --- The record file written again, and the host window -----------------------------

// The transmission writes the record file once more before it sends; when
// that fails, nothing goes out (a partial record would), and the result is
// the file problem, 101. A file whose write failed stays.
TEST_F(Transmission, RecordFileThatCannotBeCreatedAgainIsNotSent) {
    Put(record.modemFilePath, (folder + "missing\\talyfrm.mdm").c_str());
    EXPECT_EQ(Transmit(), DOVIRIR_ERR_FILE_IO);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 0);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PREPARE_SEND), 0);
    EXPECT_EQ(FindStatusWindow(), (HWND)NULL);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// A write that fails on the way (the program runs under a file size limit,
// see UnderFileSizeLimit): nothing is sent, and the file stays.
TEST_F(Transmission, SecondWriteFailureSendsNothing) {
    if (!UnderFileSizeLimit()) {
        GTEST_SKIP() << "runs as transmission_test_write_failure, under a file size limit";
    }
    EXPECT_EQ(Transmit(), DOVIRIR_ERR_FILE_IO);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 0);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PREPARE_SEND), 0);
    EXPECT_TRUE(FileExists(record.modemFilePath));
}

// The host window takes no input while the library transmits, as under the
// modal screens, and is enabled again however the transmission ends; a
// window that was disabled before stays disabled.
TEST_F(Transmission, TheHostWindowIsDisabledWhileTheLibraryTransmits) {
    struct Case {
        const char* what;
        bool enabledBefore;
        LONG sendResult;
        bool cancel;
        bool closeStatusWindow;
    };
    const Case cases[] = {
        {"success", true, 0, false, false},
        {"failure", true, DOVIRIR_ERR_CONNECT, false, false},
        {"cancelled", true, 0, true, false},
        {"status window closed", true, 0, false, true},
        {"host disabled before", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDovirirReset();
        FakeDovirirGetScript()->sendResult = c.sendResult;
        EnableWindow(owner, c.enabledBefore ? TRUE : FALSE);
        std::vector<bool> enabledDuring;
        Script({5, 6, 7}, [&](int step, LONG) {
            enabledDuring.push_back(IsWindowEnabled(owner) != FALSE);
            HWND status = FindStatusWindow();
            if (step == 0 && status != NULL && c.cancel) {
                Click(status, IDCANCEL);
            }
            if (step == 0 && status != NULL && c.closeStatusWindow) {
                SendMessageA(status, WM_CLOSE, 0, 0);
            }
        });
        const LONG result = Transmit();
        EXPECT_EQ(result, c.cancel ? FakeDovirirGetScript()->cancelledResult : c.sendResult);
        ASSERT_FALSE(enabledDuring.empty());
        for (bool enabled : enabledDuring) {
            EXPECT_FALSE(enabled);
        }
        EXPECT_EQ(IsWindowEnabled(owner) != FALSE, c.enabledBefore);
    }
    EnableWindow(owner, TRUE);
}

// The record file is deleted after the transmission by its path, and only
// when a plain file stands there: a link put in its place meanwhile stays,
// and so does the file it leads to (which Wine's DeleteFileA would remove).
TEST_F(Transmission, TheDeleteAfterSendingLeavesALinkAndItsTarget) {
    ScratchTempDir scratch;
    ASSERT_TRUE(scratch.Ok());
    const std::string target = scratch.File("the-users-own.txt");
    ASSERT_TRUE(WriteWholeFile(target, "precious"));
    Put(record.modemFilePath, scratch.File("talyfrm.mdm").c_str());
    std::string why;
    bool linked = false;
    Script({5}, [&](int step, LONG) {
        if (step == 0) {
            DeleteFileA(record.modemFilePath);
            linked = scratch.LinkToFile("talyfrm.mdm", target, &why);
        }
    });
    EXPECT_EQ(Transmit(), 0);
    if (!linked) {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(ReadWholeFile(target), "precious");
    EXPECT_TRUE(EntryExists(record.modemFilePath));
}

}  // namespace
