// The soak (tools/soak.sh): many registrations in one host process, over
// seven paths of the flow in rotation, driven through the real screens with
// the scripted support library. It reports what the process holds at
// intervals (handles, GDI objects, heap, private memory, windows, modules)
// and the work files left, and fails on any growth after the warm-up.
//
//     soak.exe [--registrations=N]     (default 1000)
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "crash_exit.h"
#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "private_desktop.h"
#include "registration_journey.h"
#include "resource_signals.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"
#include "tallyform.h"

namespace {

int registrations = 1000;
const int WARM_UP = 70;  // ten rounds of the seven paths
const int REPORT_EVERY = 100;
// Heap figures move a little with Wine's own caches; anything a
// registration leaks grows with their number and shows far above this.
const long HEAP_BLOCK_SLACK = 16;
const long long HEAP_BYTE_SLACK = 16 * 1024;

// The step keeps its own copy of id, so it can run long after this call has returned.
DialogStep Press(int id) {
    return [id](HWND d) { Click(d, id); };
}

// Welcome, details (filled), hardware, then methodButton on the method screen.
std::vector<DialogStep> UpToMethod(int methodButton) {
    return {Press(ID_REGISTER_NOW),
            [](HWND d) {
                FillRequired(d);
                TypeChars(GetDlgItem(d, IDC_COUNTRY), "Canada");
                Click(d, ID_REGISTER_NOW);
            },
            Press(IDOK), Press(methodButton)};
}

// The first list is taken by value and extended as a copy, so the caller's list is left unchanged.
std::vector<DialogStep> Then(std::vector<DialogStep> steps, const std::vector<DialogStep>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The step captures the pointer, not the text, so the prefix must outlive the step. The callers
// pass string literals, which do.
DialogStep Outside(const char* prefix) {
    return [prefix](HWND d) {
        SetText(d, IDC_PREFIX, prefix);
        Click(d, ID_CONTINUE);
    };
}

// One scripted run: sendResult is handed to the scripted library, and expectedRegistered is
// compared with the value Tallyform_Register writes back.
struct Path {
    const char* name;
    LONG sendResult;
    LONG expectedRegistered;
    std::vector<DialogStep> steps;
};

std::vector<Path> Paths() {
    std::vector<Path> paths;
    paths.push_back({"welcome, Register Later", 0, 0, {Press(ID_REGISTER_LATER)}});
    paths.push_back({"welcome closed", 0, 0, {RequestClose}});
    paths.push_back(
        {"send, success, Continue", 0, 1, Then(UpToMethod(ID_SEND), {Outside("9"), Press(ID_CONTINUE)})});
    paths.push_back({"send fails, Register Later", DOVIRIR_ERR_CONNECT, 0,
                     Then(UpToMethod(ID_SEND), {Outside(""), Press(ID_REGISTER_LATER)})});
    paths.push_back({"send fails, print, reminder Continue", DOVIRIR_ERR_CONNECT, 1,
                     Then(UpToMethod(ID_SEND), {Outside(""), Press(ID_PRINT), Press(ID_CONTINUE)})});
    paths.push_back({"print, reminder Continue", 0, 1, Then(UpToMethod(ID_PRINT), {Press(ID_CONTINUE)})});
    paths.push_back({"required form, print, second copy",
                     0,
                     1,
                     {Press(ID_REGISTER_NOW),
                      [](HWND d) {
                          FillRequired(d);
                          SetText(d, IDC_CITY, "");
                          Click(d, ID_REGISTER_NOW);
                      },
                      [](HWND d) {
                          SetText(d, IDC_CITY, "Fairhaven");
                          Click(d, ID_REGISTER_NOW);
                      },
                      Press(IDOK), Press(ID_PRINT), Press(ID_PRINT)}});
    return paths;
}

// The directory must end in a backslash, because the wildcard is appended directly. Subdirectories
// count as entries too, and a search that cannot start gives 0.
long CountFiles(const std::string& directory) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    long count = 0;
    do {
        count += strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

TEST(Soak, RegistrationsLeaveNothingBehind) {
    const std::string failures = ProveSignals();
    ASSERT_EQ(failures, "") << "a signal does not follow what is created and freed";
    printf("soak: every signal follows objects created and freed at start\n");

    // A temporary directory of the soak's own: the work files land here.
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char temp[MAX_PATH];
    snprintf(temp, sizeof temp, "%stf-soak-%lu\\", base, GetCurrentProcessId());
    CreateDirectoryA(temp, NULL);
    SetEnvironmentVariableA("TMP", temp);
    SetEnvironmentVariableA("TEMP", temp);

    HWND host = CreateWindowA("STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    const std::vector<Path> paths = Paths();
    ResourceCounts baseline = {};
    ResourceCounts peak = {};
    const DWORD started = GetTickCount();
    int wrongOutcomes = 0;
    for (int i = 0; i < registrations; ++i) {
        const Path& path = paths[i % paths.size()];
        FakeDovirirReset();
        FakeDovirirScript* script = FakeDovirirGetScript();
        script->sendResult = path.sendResult;
        script->progressCount = 3;
        script->progressCode[0] = 1;
        script->progressCode[1] = 2;
        script->progressCode[2] = 3;
        // The status window comes and goes with every transmission; no
        // messages are dispatched meanwhile, so no scripted step lands on it.
        script->pumpMessages = 0;
        RegCounters counters;
        LONG registered = -1;
        DialogRun run = RunDialogs(
            [&] { return static_cast<INT_PTR>(Tallyform_Register(host, 0, 1, 0, &counters, &registered)); },
            path.steps);
        if (run.result != 0 || registered != path.expectedRegistered || run.timedOut) {
            ADD_FAILURE() << "registration " << i << " (" << path.name << "): result " << run.result
                          << ", registered " << registered;
            if (++wrongOutcomes > 5) {
                break;
            }
        }
        const int done = i + 1;
        if (done == WARM_UP || done % REPORT_EVERY == 0 || done == registrations) {
            const ResourceCounts now = CountResources();
            const long files = CountFiles(temp);
            printf("soak: %5d registrations, %6.1f s: %s, work files left %ld\n", done,
                   (GetTickCount() - started) / 1000.0, Describe(now).c_str(), files);
            fflush(stdout);
            EXPECT_EQ(files, 0) << "work files left after " << done << " registrations";
            if (done == WARM_UP) {
                baseline = now;
                peak = now;
            } else if (done > WARM_UP) {
                peak.handles = std::max(peak.handles, now.handles);
                peak.gdiObjects = std::max(peak.gdiObjects, now.gdiObjects);
                peak.windows = std::max(peak.windows, now.windows);
                peak.modules = std::max(peak.modules, now.modules);
                peak.heapBlocks = std::max(peak.heapBlocks, now.heapBlocks);
                peak.heapBytes = std::max(peak.heapBytes, now.heapBytes);
                peak.privateBytes = std::max(peak.privateBytes, now.privateBytes);
            }
        }
    }
    DestroyWindow(host);
    RemoveDirectoryA(temp);
    if (registrations > WARM_UP) {
        printf("soak: after warm-up: %s\n", Describe(baseline).c_str());
        printf("soak: highest since: %s\n", Describe(peak).c_str());
        EXPECT_LE(peak.handles, baseline.handles) << "handles grew";
        EXPECT_LE(peak.gdiObjects, baseline.gdiObjects) << "GDI objects grew";
        EXPECT_LE(peak.windows, baseline.windows) << "windows grew";
        EXPECT_LE(peak.modules, baseline.modules) << "modules grew";
        EXPECT_LE(peak.heapBlocks, baseline.heapBlocks + HEAP_BLOCK_SLACK) << "heap blocks grew";
        EXPECT_LE(peak.heapBytes, baseline.heapBytes + HEAP_BYTE_SLACK) << "heap bytes grew";
        EXPECT_LE(peak.privateBytes, baseline.privateBytes) << "private memory grew";
    }
}

}  // namespace

int main(int argc, char** argv) {
    ExitOnCrash();
    UsePrivateDesktop();
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv. The 16 is the length of
    // "--registrations=", and a repeated option takes the last value.
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--registrations=", 16) == 0) {
            registrations = atoi(argv[i] + 16);
        }
    }
    return RUN_ALL_TESTS();
}
