// The modules' stack protector runtime (src/runtime/stack_guard.cpp), linked
// into this program in place of libssp: the guard is seeded when the
// program loads, a protected function that stays inside its buffer returns
// as usual, and one that has written past its buffer ends the process
// before it returns, with STATUS_STACK_BUFFER_OVERRUN.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>

extern "C" uintptr_t __stack_chk_guard;

namespace {

const char FillSwitch[] = "--fill-buffer";
const char OverrunSwitch[] = "--overrun-buffer";

// How many bytes the child copies into a 16-byte buffer; through a volatile,
// so that the compiler cannot see the overrun coming.
volatile size_t copyBytes = 0;

// Built with -fstack-protector-strong like all code here: the local array
// gets the guard above it. The copy goes through a volatile pointer, so that
// the compiler keeps every write.
int CopyIntoBuffer(const char* source) {
    char buffer[16];
    volatile char* volatile target = buffer;
    for (size_t i = 0; i < copyBytes; ++i) {
        target[i] = source[i];
    }
    return target[0];
}

// The child's part: copies 16 or 64 bytes and exits with 0 when the copy
// returned.
int RunChild(size_t bytes) {
    static const char source[128] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    copyBytes = bytes;
    CopyIntoBuffer(source);
    return 0;
}

DWORD ExitCodeOfChild(const char* switchText) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" " + switchText;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &child)) {
        ADD_FAILURE() << "cannot start " << command;
        return 0xFFFFFFFFu;
    }
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0xFFFFFFFFu;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code;
}

TEST(StackGuard, IsSeededWhenTheProgramLoads) {
    EXPECT_NE(__stack_chk_guard, static_cast<uintptr_t>(0xBB40E64Eu)) << "still the start value";
    EXPECT_NE(__stack_chk_guard, static_cast<uintptr_t>(0));
}

TEST(StackGuard, EndsTheProcessOnlyWhenTheBufferWasOverrun) {
    EXPECT_EQ(ExitCodeOfChild(FillSwitch), 0u) << "a copy that fits returns";
    EXPECT_EQ(ExitCodeOfChild(OverrunSwitch), 0xC0000409u) << "STATUS_STACK_BUFFER_OVERRUN";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], FillSwitch) == 0) {
        return RunChild(16);
    }
    if (argc == 2 && strcmp(argv[1], OverrunSwitch) == 0) {
        return RunChild(64);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
