// Tallyform_Register's argument checks through the export: refused windows
// and result pointers give -1, leave every byte of the caller's memory as it
// was and show nothing; accepted calls return 0 with counters that describe
// that call alone, whatever `reserved` holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "registration_steps.h"
#include "tallyform.h"

namespace {

const BYTE PATTERN = 0xA5;

// A call that wrongly accepts read-only memory faults when it writes there;
// the test program's main makes such a crash end the program at once.

// Two pages of the caller's memory, filled with a pattern; either page can
// be made read-only or inaccessible.
class CallerPages {
public:
    CallerPages() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        pageSize = info.dwPageSize;
        base = static_cast<BYTE*>(VirtualAlloc(NULL, 2 * pageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (base != nullptr) {
            memset(base, PATTERN, 2 * pageSize);
        }
    }
    ~CallerPages() {
        if (base != nullptr) {
            VirtualFree(base, 0, MEM_RELEASE);
        }
    }
    CallerPages(const CallerPages&) = delete;
    CallerPages& operator=(const CallerPages&) = delete;

    bool Ok() const { return base != nullptr; }
    size_t PageSize() const { return pageSize; }
    BYTE* At(size_t offset) const { return base + offset; }

    bool Protect(int page, DWORD protection) {
        DWORD old = 0;
        return VirtualProtect(base + page * pageSize, pageSize, protection, &old) != 0;
    }

    // Every byte still holds the pattern (after making both pages readable).
    bool Untouched() {
        Protect(0, PAGE_READWRITE);
        Protect(1, PAGE_READWRITE);
        for (size_t i = 0; i < 2 * pageSize; ++i) {
            if (base[i] != PATTERN) {
                return false;
            }
        }
        return true;
    }

private:
    BYTE* base = nullptr;
    size_t pageSize = 0;
};

enum HostKind { HOST_WINDOW, NO_SUCH_WINDOW, NULL_WINDOW, DESTROYED_WINDOW };

// Where the counters and the flag lie: a byte offset from the start of the
// second page (negative: in the first page), or NULL_OFFSET for a null pointer.
const long NULL_OFFSET = LONG_MIN;
const long FIRST_PAGE = -1024;

struct RefusedCase {
    const char* name;
    HostKind host;
    long countersAt;
    long flagAt;
    bool secondPageReadOnly;
};

const RefusedCase Refused[] = {
    {"window handle that names no window", NO_SUCH_WINDOW, FIRST_PAGE, FIRST_PAGE + 64, false},
    {"null window", NULL_WINDOW, FIRST_PAGE, FIRST_PAGE + 64, false},
    {"destroyed window", DESTROYED_WINDOW, FIRST_PAGE, FIRST_PAGE + 64, false},
    {"read-only counters", HOST_WINDOW, 0, FIRST_PAGE, true},
    {"counters whose last counter is read-only", HOST_WINDOW, -4, FIRST_PAGE, true},
    {"counters whose last byte is read-only", HOST_WINDOW, -5, FIRST_PAGE, true},
    {"null counters", HOST_WINDOW, NULL_OFFSET, FIRST_PAGE, false},
    {"read-only flag", HOST_WINDOW, FIRST_PAGE, 0, true},
    {"flag whose upper half is read-only", HOST_WINDOW, FIRST_PAGE, -2, true},
    {"flag whose last byte is read-only", HOST_WINDOW, FIRST_PAGE, -3, true},
    {"null flag", HOST_WINDOW, FIRST_PAGE, NULL_OFFSET, false},
    {"read-only counters and flag", HOST_WINDOW, 0, 64, true},
};

class RegisterArguments : public testing::Test {
protected:
    void SetUp() override {
        FakeDovirirReset();
        host = CreateHostWindow();
        ASSERT_NE(host, (HWND)NULL);
    }
    void TearDown() override { DestroyWindow(host); }

    HWND host = NULL;
};

void* Place(CallerPages& pages, long at) {
    return at == NULL_OFFSET ? nullptr
                             : pages.At(static_cast<size_t>(static_cast<long>(pages.PageSize()) + at));
}

TEST_F(RegisterArguments, RefusedArgumentsGiveMinusOneTouchNothingAndShowNothing) {
    HWND destroyed = CreateHostWindow();
    ASSERT_NE(destroyed, (HWND)NULL);
    DestroyWindow(destroyed);
    ASSERT_FALSE(IsWindow(destroyed));

    for (const RefusedCase& c : Refused) {
        SCOPED_TRACE(c.name);
        CallerPages pages;
        ASSERT_TRUE(pages.Ok());
        RegCounters* counters = static_cast<RegCounters*>(Place(pages, c.countersAt));
        LONG* registered = static_cast<LONG*>(Place(pages, c.flagAt));
        if (c.secondPageReadOnly) {
            ASSERT_TRUE(pages.Protect(1, PAGE_READONLY));
        }
        HWND window = c.host == HOST_WINDOW        ? host
                      : c.host == NO_SUCH_WINDOW   ? reinterpret_cast<HWND>(0x12345)
                      : c.host == DESTROYED_WINDOW ? destroyed
                                                   : NULL;
        DialogRun run = RunDialogs(
            [&] { return static_cast<INT_PTR>(Tallyform_Register(window, 0, 1, 0, counters, registered)); },
            {});
        EXPECT_EQ(run.result, -1);
        EXPECT_TRUE(run.screens.empty());
        EXPECT_TRUE(pages.Untouched());
        EXPECT_EQ(FakeDovirirCallCount(), 0) << "the support library was asked";
    }
}

struct Outcome {
    INT_PTR result;
    RegCounters counters;
    LONG registered;
    bool operator==(const Outcome& other) const {
        return result == other.result && registered == other.registered &&
               memcmp(&counters, &other.counters, sizeof counters) == 0;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "result " << o.result << ", counters " << o.counters.timesRegistered << "/"
               << o.counters.timesBypassed << "/" << o.counters.timesRun << ", registered " << o.registered;
}

Outcome RunAccepted(HWND host, LONG suppressBypassCount, LONG countRun, LONG reserved) {
    Outcome outcome = {};
    outcome.counters = {5, 7, 9};
    outcome.registered = 77;
    DialogRun run = RunDialogs(
        [&] {
            return static_cast<INT_PTR>(Tallyform_Register(host, suppressBypassCount, countRun, reserved,
                                                           &outcome.counters, &outcome.registered));
        },
        StepsToLeave());
    outcome.result = run.result;
    return outcome;
}

TEST_F(RegisterArguments, AcceptedCallsReportThisCallAloneWhateverReservedHolds) {
    const LONG countRuns[] = {0, 1, 2, -1};
    const LONG suppressions[] = {0, 1};
    const LONG reservedValues[] = {1, -1, 0x12345678, static_cast<LONG>(0x80000000)};
    for (LONG suppress : suppressions) {
        for (LONG countRun : countRuns) {
            SCOPED_TRACE("suppressBypassCount " + std::to_string(suppress) + ", countRun " +
                         std::to_string(countRun));
            FakeDovirirReset();
            Outcome plain = RunAccepted(host, suppress, countRun, 0);
            EXPECT_EQ(plain.result, 0);
            // Nothing was delivered; whatever the counters held before is gone.
            EXPECT_EQ(plain.counters.timesRegistered, 0);
            if (suppress != 0) {
                EXPECT_EQ(plain.counters.timesBypassed, 0);
            } else {
                EXPECT_LE(plain.counters.timesBypassed, 1);
            }
            EXPECT_EQ(plain.counters.timesRun, countRun != 0 ? 1 : 0);
            EXPECT_EQ(plain.registered, 0);

            for (LONG reserved : reservedValues) {
                FakeDovirirReset();
                EXPECT_EQ(RunAccepted(host, suppress, countRun, reserved), plain) << "reserved " << reserved;
            }
        }
    }
}

TEST_F(RegisterArguments, ResultsThatEndExactlyAtAnInaccessiblePageAreAccepted) {
    CallerPages pages;
    ASSERT_TRUE(pages.Ok());
    // The flag, then the counters, ending on the last byte before the second
    // page, which the process cannot touch at all.
    LONG* registered =
        reinterpret_cast<LONG*>(pages.At(pages.PageSize() - sizeof(RegCounters) - sizeof(LONG)));
    RegCounters* counters = reinterpret_cast<RegCounters*>(pages.At(pages.PageSize() - sizeof(RegCounters)));
    *counters = {5, 7, 9};
    *registered = 77;
    ASSERT_TRUE(pages.Protect(1, PAGE_NOACCESS));

    DialogRun run = RunDialogs(
        [&] { return static_cast<INT_PTR>(Tallyform_Register(host, 1, 1, 0, counters, registered)); },
        StepsToLeave());
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(counters->timesRegistered, 0);
    EXPECT_EQ(counters->timesBypassed, 0);
    EXPECT_EQ(counters->timesRun, 1);
    EXPECT_EQ(*registered, 0);
}

// Counters or flag on a guard page (the kind that grows a stack), or in
// memory that is only reserved: refused with -1, without touching the page.
// A check that touches it would trip the guard, an exception that the call
// does not survive, and would leave the page unguarded.
TEST_F(RegisterArguments, GuardPagesAndReservedMemoryAreRefusedUntouched) {
    const struct {
        const char* name;
        long countersAt;
        long flagAt;
    } cases[] = {
        {"counters on a guard page", 0, FIRST_PAGE},
        {"counters whose last counter is on a guard page", -4, FIRST_PAGE},
        {"flag on a guard page", FIRST_PAGE, 0},
        {"flag whose last byte is on a guard page", FIRST_PAGE, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallerPages pages;
        ASSERT_TRUE(pages.Ok());
        ASSERT_TRUE(pages.Protect(1, PAGE_READWRITE | PAGE_GUARD));
        RegCounters* counters = static_cast<RegCounters*>(Place(pages, c.countersAt));
        LONG* registered = static_cast<LONG*>(Place(pages, c.flagAt));
        DialogRun run = RunDialogs(
            [&] { return static_cast<INT_PTR>(Tallyform_Register(host, 0, 1, 0, counters, registered)); },
            {});
        EXPECT_EQ(run.result, -1);
        EXPECT_TRUE(run.screens.empty());
        MEMORY_BASIC_INFORMATION region = {};
        ASSERT_EQ(VirtualQuery(pages.At(pages.PageSize()), &region, sizeof region), sizeof region);
        EXPECT_NE(region.Protect & PAGE_GUARD, 0u) << "the guard page was touched";
        EXPECT_TRUE(pages.Untouched());
    }

    // Reserved, never committed.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    BYTE* reserved = static_cast<BYTE*>(VirtualAlloc(NULL, info.dwPageSize, MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(reserved, nullptr);
    RegCounters counters = {5, 7, 9};
    LONG registered = 77;
    EXPECT_EQ(Tallyform_Register(host, 0, 1, 0, reinterpret_cast<RegCounters*>(reserved), &registered), -1);
    EXPECT_EQ(Tallyform_Register(host, 0, 1, 0, &counters, reinterpret_cast<LONG*>(reserved)), -1);
    EXPECT_EQ(registered, 77);
    EXPECT_EQ(counters.timesRegistered, 5);
    VirtualFree(reserved, 0, MEM_RELEASE);
}

// --- Host windows of other threads and processes ------------------------------------

// Calls Tallyform_Register on a thread of its own and waits at most ten
// seconds for it, so that a call that hangs fails the test instead of
// holding it. *finished tells whether it returned.
struct RegisterCall {
    HWND window;
    RegCounters* counters;
    LONG* registered;
    LONG result;
};

DWORD WINAPI RegisterOnThread(LPVOID parameter) {
    RegisterCall* c = static_cast<RegisterCall*>(parameter);
    c->result = Tallyform_Register(c->window, 0, 1, 0, c->counters, c->registered);
    return 0;
}

LONG CallRegisterWithin10s(HWND window, RegCounters* counters, LONG* registered, bool* finished) {
    RegisterCall* call = new RegisterCall{window, counters, registered, 12345};
    HANDLE thread = CreateThread(NULL, 0, RegisterOnThread, call, 0, NULL);
    if (thread == NULL) {
        *finished = false;
        delete call;
        return 0;
    }
    *finished = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    const LONG result = call->result;
    if (*finished) {
        delete call;  // a hanging call keeps it
    }
    return result;
}

struct BusyThread {
    HANDLE ready;
    HANDLE release;
    HWND window;
};

DWORD WINAPI HoldWindowWithoutReadingMessages(LPVOID parameter) {
    BusyThread* b = static_cast<BusyThread*>(parameter);
    b->window = CreateHostWindow();
    SetEvent(b->ready);
    WaitForSingleObject(b->release, 60000);  // no message loop meanwhile
    DestroyWindow(b->window);
    return 0;
}

// The caller's own child window under another thread's window: the
// screens would be owned by that top-level window all the same.
struct ChildCall {
    HWND foreignParent;
    LONG result;
    bool childMade;
};

DWORD WINAPI RegisterWithChildOfForeignWindow(LPVOID parameter) {
    ChildCall* c = static_cast<ChildCall*>(parameter);
    HWND child = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "STATIC", "child", WS_CHILD, 0, 0, 10, 10,
                                 c->foreignParent, NULL, GetModuleHandleA(NULL), NULL);
    c->childMade = child != NULL;
    RegCounters counters = {5, 7, 9};
    LONG registered = 77;
    c->result = Tallyform_Register(child, 0, 1, 0, &counters, &registered);
    if (counters.timesRun != 9 || registered != 77) {
        c->result = 999;  // touched
    }
    DestroyWindow(child);
    return 0;
}

// A window on a thread of this process that does not read its messages (it
// waits for an event). The screens would be owned by it and disable it,
// which means sending it messages: the call is refused with -1 instead, at
// once, and touches nothing.
TEST_F(RegisterArguments, AHostWindowOfAnotherThreadIsRefusedWithoutWaiting) {
    BusyThread busy = {CreateEventA(NULL, TRUE, FALSE, NULL), CreateEventA(NULL, TRUE, FALSE, NULL), NULL};
    HANDLE thread = CreateThread(NULL, 0, HoldWindowWithoutReadingMessages, &busy, 0, NULL);
    ASSERT_NE(thread, (HANDLE)NULL);
    ASSERT_EQ(WaitForSingleObject(busy.ready, 10000), WAIT_OBJECT_0);
    ASSERT_NE(busy.window, (HWND)NULL);

    RegCounters counters = {5, 7, 9};
    LONG registered = 77;
    bool finished = false;
    EXPECT_EQ(CallRegisterWithin10s(busy.window, &counters, &registered, &finished), -1);
    EXPECT_TRUE(finished) << "the call waits for the other thread";
    EXPECT_EQ(counters.timesRegistered, 5);
    EXPECT_EQ(counters.timesBypassed, 7);
    EXPECT_EQ(counters.timesRun, 9);
    EXPECT_EQ(registered, 77);
    EXPECT_EQ(FakeDovirirCallCount(), 0);
    // Nor a child window of the caller's under it.
    ChildCall* childCall = new ChildCall{busy.window, 12345, false};
    HANDLE caller = CreateThread(NULL, 0, RegisterWithChildOfForeignWindow, childCall, 0, NULL);
    ASSERT_NE(caller, (HANDLE)NULL);
    const bool childCallFinished = WaitForSingleObject(caller, 10000) == WAIT_OBJECT_0;
    CloseHandle(caller);
    EXPECT_TRUE(childCallFinished) << "the call with the child window waits for the other thread";
    if (childCallFinished) {
        EXPECT_TRUE(childCall->childMade);
        EXPECT_EQ(childCall->result, -1);
        delete childCall;
    }
    // The calling thread's own window is still accepted.
    EXPECT_EQ(RunAccepted(host, 1, 1, 0).result, 0);

    SetEvent(busy.release);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(busy.ready);
    CloseHandle(busy.release);
}

const char ForeignHostVariable[] = "TALLYFORM_FOREIGN_HOST";

// Runs only in the copy of this program that AHostWindowOfAnotherProcess...
// starts: creates a window, tells its handle through the file named by the
// variable, and then reads no messages until the parent's event is set.
TEST(ForeignHostChild, HoldsAWindowWithoutReadingMessages) {
    char setting[MAX_PATH * 2] = {};
    DWORD length = GetEnvironmentVariableA(ForeignHostVariable, setting, sizeof setting);
    if (length == 0 || length >= sizeof setting) {
        GTEST_SKIP() << "runs only as the copy started by AHostWindowOfAnotherProcessIsRefused";
    }
    // "<file>|<event name>"
    std::string value(setting, length);
    size_t bar = value.find('|');
    ASSERT_NE(bar, std::string::npos);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, value.substr(bar + 1).c_str());
    ASSERT_NE(release, (HANDLE)NULL);
    HWND window = CreateHostWindow();
    ASSERT_NE(window, (HWND)NULL);
    FILE* out = fopen(value.substr(0, bar).c_str(), "w");
    ASSERT_NE(out, nullptr);
    fprintf(out, "%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    fclose(out);
    WaitForSingleObject(release, 60000);
    DestroyWindow(window);
    CloseHandle(release);
}

TEST_F(RegisterArguments, AHostWindowOfAnotherProcessIsRefused) {
    char temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string handleFile =
        std::string(temp) + "tf-foreign-host-" + std::to_string(GetCurrentProcessId()) + ".txt";
    const std::string eventName = "Tallyform.Tests.ForeignHost." + std::to_string(GetCurrentProcessId());
    HANDLE release = CreateEventA(NULL, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(release, (HANDLE)NULL);
    DeleteFileA(handleFile.c_str());

    char program[MAX_PATH] = {};
    GetModuleFileNameA(NULL, program, MAX_PATH);
    std::string commandLine = std::string("\"") + program + "\" --gtest_filter=ForeignHostChild.*";
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    SetEnvironmentVariableA(ForeignHostVariable, (handleFile + "|" + eventName).c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    BOOL started =
        CreateProcessA(program, command.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &child);
    SetEnvironmentVariableA(ForeignHostVariable, NULL);
    ASSERT_TRUE(started);

    HWND window = NULL;
    for (int i = 0; i < 500 && window == NULL; ++i) {
        FILE* in = fopen(handleFile.c_str(), "r");
        unsigned long value = 0;
        if (in != nullptr) {
            if (fscanf(in, "%lu", &value) == 1) {
                window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
            }
            fclose(in);
        }
        if (window == NULL) {
            Sleep(20);
        }
    }
    EXPECT_NE(window, (HWND)NULL) << "the copy told no window";
    if (window != NULL) {
        EXPECT_TRUE(IsWindow(window));
        RegCounters counters = {5, 7, 9};
        LONG registered = 77;
        bool finished = false;
        EXPECT_EQ(CallRegisterWithin10s(window, &counters, &registered, &finished), -1);
        EXPECT_TRUE(finished) << "the call waits for the other process";
        EXPECT_EQ(counters.timesRun, 9);
        EXPECT_EQ(registered, 77);
        EXPECT_EQ(FakeDovirirCallCount(), 0);
    }
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(child.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(release);
    DeleteFileA(handleFile.c_str());
}

}  // namespace
