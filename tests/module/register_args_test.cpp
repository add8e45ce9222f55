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

const BYTE kPattern = 0xA5;

// A call that wrongly accepts read-only memory faults when it writes there;
// the test program's main makes such a crash end the program at once.

// Two pages of the caller's memory, filled with a pattern; either page can
// be made read-only or inaccessible.
class CallerPages {
public:
    CallerPages() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        pageSize_ = info.dwPageSize;
        base_ = static_cast<BYTE*>(VirtualAlloc(NULL, 2 * pageSize_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (base_ != nullptr) {
            memset(base_, kPattern, 2 * pageSize_);
        }
    }
    ~CallerPages() {
        if (base_ != nullptr) {
            VirtualFree(base_, 0, MEM_RELEASE);
        }
    }
    CallerPages(const CallerPages&) = delete;
    CallerPages& operator=(const CallerPages&) = delete;

    bool Ok() const { return base_ != nullptr; }
    size_t PageSize() const { return pageSize_; }
    BYTE* At(size_t offset) const { return base_ + offset; }

    bool Protect(int page, DWORD protection) {
        DWORD old = 0;
        return VirtualProtect(base_ + page * pageSize_, pageSize_, protection, &old) != 0;
    }

    // Every byte still holds the pattern (after making both pages readable).
    bool Untouched() {
        Protect(0, PAGE_READWRITE);
        Protect(1, PAGE_READWRITE);
        for (size_t i = 0; i < 2 * pageSize_; ++i) {
            if (base_[i] != kPattern) {
                return false;
            }
        }
        return true;
    }

private:
    BYTE* base_ = nullptr;
    size_t pageSize_ = 0;
};

enum HostKind { HOST_WINDOW, NO_SUCH_WINDOW, NULL_WINDOW, DESTROYED_WINDOW };

// Where the counters and the flag lie: a byte offset from the start of the
// second page (negative: in the first page), or kNull for a null pointer.
const long kNull = LONG_MIN;
const long kFirstPage = -1024;

struct RefusedCase {
    const char* name;
    HostKind host;
    long countersAt;
    long flagAt;
    bool secondPageReadOnly;
};

const RefusedCase kRefused[] = {
    {"window handle that names no window", NO_SUCH_WINDOW, kFirstPage, kFirstPage + 64, false},
    {"null window", NULL_WINDOW, kFirstPage, kFirstPage + 64, false},
    {"destroyed window", DESTROYED_WINDOW, kFirstPage, kFirstPage + 64, false},
    {"read-only counters", HOST_WINDOW, 0, kFirstPage, true},
    {"counters whose last counter is read-only", HOST_WINDOW, -4, kFirstPage, true},
    {"counters whose last byte is read-only", HOST_WINDOW, -5, kFirstPage, true},
    {"null counters", HOST_WINDOW, kNull, kFirstPage, false},
    {"read-only flag", HOST_WINDOW, kFirstPage, 0, true},
    {"flag whose upper half is read-only", HOST_WINDOW, kFirstPage, -2, true},
    {"flag whose last byte is read-only", HOST_WINDOW, kFirstPage, -3, true},
    {"null flag", HOST_WINDOW, kFirstPage, kNull, false},
    {"read-only counters and flag", HOST_WINDOW, 0, 64, true},
};

class RegisterArguments : public testing::Test {
protected:
    void SetUp() override {
        FakeDovirir_Reset();
        host = CreateHostWindow();
        ASSERT_NE(host, (HWND)NULL);
    }
    void TearDown() override { DestroyWindow(host); }

    HWND host = NULL;
};

void* Place(CallerPages& pages, long at) {
    return at == kNull ? nullptr : pages.At(static_cast<size_t>(static_cast<long>(pages.PageSize()) + at));
}

TEST_F(RegisterArguments, RefusedArgumentsGiveMinusOneTouchNothingAndShowNothing) {
    HWND destroyed = CreateHostWindow();
    ASSERT_NE(destroyed, (HWND)NULL);
    DestroyWindow(destroyed);
    ASSERT_FALSE(IsWindow(destroyed));

    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        CallerPages pages;
        ASSERT_TRUE(pages.Ok());
        RegCounters* counters = static_cast<RegCounters*>(Place(pages, c.countersAt));
        LONG* registered = static_cast<LONG*>(Place(pages, c.flagAt));
        if (c.secondPageReadOnly) {
            ASSERT_TRUE(pages.Protect(1, PAGE_READONLY));
        }
        HWND window = c.host == HOST_WINDOW         ? host
                      : c.host == NO_SUCH_WINDOW    ? reinterpret_cast<HWND>(0x12345)
                      : c.host == DESTROYED_WINDOW  ? destroyed
                                                    : NULL;
        DialogRun run = RunDialogs(
            [&] {
                return static_cast<INT_PTR>(Tallyform_Register(window, 0, 1, 0, counters, registered));
            },
            {});
        EXPECT_EQ(run.result, -1);
        EXPECT_TRUE(run.screens.empty());
        EXPECT_TRUE(pages.Untouched());
        EXPECT_EQ(FakeDovirir_CallCount(), 0) << "the support library was asked";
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
               << o.counters.timesBypassed << "/" << o.counters.timesRun << ", registered "
               << o.registered;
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
            FakeDovirir_Reset();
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
                FakeDovirir_Reset();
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
    LONG* registered = reinterpret_cast<LONG*>(pages.At(pages.PageSize() - sizeof(RegCounters) - sizeof(LONG)));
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

}  // namespace
