// The module boundary of TALYFRM2.dll as a host and the loader see it: the
// export and import directories of the file, its DLL characteristics, and the
// calling conventions of the three exports.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ctl3d_support.h"
#include "pe_file.h"
#include "tallyform.h"

namespace {

std::string ModuleFilePath() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(GetModuleHandleA("TALYFRM2.dll"), path, MAX_PATH);
    return std::string(path, length);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

class ModuleFile : public testing::Test {
protected:
    void SetUp() override {
        path = ModuleFilePath();
        ASSERT_EQ(Lower(DirectoryOf(path)), Lower(DirectoryOf(ProgramPath())))
            << "the module tests use the TALYFRM2.dll beside them, not " << path;
        pe.reset(new PeFile(path));
        ASSERT_TRUE(pe->Parse()) << path << " is no 32-bit PE file";
    }

    static std::string ProgramPath() {
        char program[MAX_PATH] = {};
        DWORD length = GetModuleFileNameA(NULL, program, MAX_PATH);
        return std::string(program, length);
    }

    std::vector<ImportedDll> Imports() const { return ImportsOf(*pe); }

    std::string path;
    std::unique_ptr<PeFile> pe;
};

struct Export {
    std::string name;
    DWORD ordinal;
    DWORD rva;
    bool operator==(const Export& other) const { return name == other.name && ordinal == other.ordinal; }
};

std::ostream& operator<<(std::ostream& out, const Export& e) { return out << e.name << " @" << e.ordinal; }

TEST_F(ModuleFile, ExportsExactlyWepRegisterAndShow3DUndecoratedAtOrdinalsOneToThree) {
    const IMAGE_DATA_DIRECTORY& directory = pe->Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    const IMAGE_EXPORT_DIRECTORY* exports = pe->AtRva<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
    ASSERT_NE(exports, nullptr);
    EXPECT_EQ(Lower(pe->TextAt(exports->Name)), "talyfrm2.dll");
    EXPECT_EQ(exports->Base, 1u);
    ASSERT_EQ(exports->NumberOfFunctions, 3u) << "ordinals beyond the three exports";
    ASSERT_EQ(exports->NumberOfNames, 3u);

    std::vector<Export> found;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const DWORD* nameRva = pe->AtRva<DWORD>(exports->AddressOfNames + i * sizeof(DWORD));
        const WORD* index = pe->AtRva<WORD>(exports->AddressOfNameOrdinals + i * sizeof(WORD));
        ASSERT_TRUE(nameRva != nullptr && index != nullptr);
        ASSERT_LT(*index, exports->NumberOfFunctions);
        const DWORD* function = pe->AtRva<DWORD>(exports->AddressOfFunctions + *index * sizeof(DWORD));
        ASSERT_NE(function, nullptr);
        found.push_back({pe->TextAt(*nameRva), exports->Base + *index, *function});
    }
    std::sort(found.begin(), found.end(),
              [](const Export& a, const Export& b) { return a.ordinal < b.ordinal; });
    EXPECT_EQ(found,
              (std::vector<Export>{{"WEP", 1, 0}, {"Tallyform_Register", 2, 0}, {"Tallyform_Show3D", 3, 0}}));
    for (const Export& e : found) {
        // Code in the module itself, not a forwarder into another DLL.
        EXPECT_TRUE(pe->InExecutableSection(e.rva)) << e;
        EXPECT_FALSE(e.rva >= directory.VirtualAddress && e.rva - directory.VirtualAddress < directory.Size)
            << e << " is forwarded";
    }
}

TEST_F(ModuleFile, ImportsOnlySystemDllsAndDovirirByOrdinal) {
    char systemDirectory[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryA(systemDirectory, MAX_PATH), 0u);
    // The ordinals of the support library's operations.
    const std::set<DWORD> supportOrdinals = {1, 4, 5, 8, 9, 10, 11, 12, 13, 14, 16, 17, 23, 24, 30};

    std::vector<ImportedDll> dlls = Imports();
    ASSERT_FALSE(dlls.empty());
    bool importsSupportLibrary = false;
    for (const ImportedDll& dll : dlls) {
        std::string name = Lower(dll.name);
        EXPECT_FALSE(dll.thunks.empty()) << dll.name;
        if (name == "dovirir.dll") {
            importsSupportLibrary = true;
            for (DWORD thunk : dll.thunks) {
                EXPECT_NE(thunk & IMAGE_ORDINAL_FLAG32, 0u)
                    << "DOVIRIR.dll entry imported by name: " << pe->TextAt((thunk & 0x7fffffff) + 2);
                if ((thunk & IMAGE_ORDINAL_FLAG32) != 0) {
                    EXPECT_EQ(supportOrdinals.count(IMAGE_ORDINAL32(thunk)), 1u)
                        << "DOVIRIR.dll has no ordinal " << IMAGE_ORDINAL32(thunk);
                }
            }
            continue;
        }
        // A Windows system DLL: one that the system directory holds, and no
        // compiler runtime (libgcc, libstdc++, libwinpthread and the like).
        EXPECT_NE(name.rfind("lib", 0), 0u) << dll.name << " is a compiler runtime";
        std::string inSystem = std::string(systemDirectory) + "\\" + dll.name;
        EXPECT_NE(GetFileAttributesA(inSystem.c_str()), INVALID_FILE_ATTRIBUTES)
            << dll.name << " is not a Windows system DLL";
        EXPECT_FALSE(name.rfind("msvcr", 0) == 0 && name != "msvcrt.dll")
            << dll.name << " is a redistributable runtime";
    }
    EXPECT_TRUE(importsSupportLibrary) << "DOVIRIR.dll not imported";
}

TEST_F(ModuleFile, IsA32BitDllWithAddressRandomisationAndNoExecuteData) {
    const IMAGE_NT_HEADERS32& nt = pe->Nt();
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_NE(nt.FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
    EXPECT_NE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, 0);
    EXPECT_NE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, 0);
    // Relocations, without which the loader could not move the module.
    EXPECT_EQ(nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED, 0);
    EXPECT_NE(pe->Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u);
}

// Calls fn with count 32-bit arguments pushed right to left, as every caller
// of these exports does, and reports how many bytes of arguments are still
// on the stack when it returns: 0 when the function removed its own
// arguments, 4 * count when it left them to the caller.
uint32_t StackLeftByCall(void* fn, const uint32_t* args, uint32_t count, uint32_t* result) {
    uint32_t eax = reinterpret_cast<uint32_t>(fn);
    uint32_t ecx = count;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%%edi,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *%%eax\n\t"
        "movl %%esi, %%ecx\n\t"
        "subl %%esp, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        : "+a"(eax), "+c"(ecx)
        : "D"(args)
        : "esi", "edx", "memory", "cc");
    *result = eax;
    return ecx;
}

// The stack pointer is the same before and after a call through a correctly
// typed pointer.
template <typename Call>
uint32_t StackShiftOfTypedCall(Call call) {
    volatile uint32_t before = 0;
    volatile uint32_t after = 0;
    __asm__ volatile("movl %%esp, %0" : "=r"(before) : : "memory");
    call();
    __asm__ volatile("movl %%esp, %0" : "=r"(after) : : "memory");
    return after - before;
}

class ExportedFunctions : public testing::Test {
protected:
    void SetUp() override {
        module = GetModuleHandleA("TALYFRM2.dll");
        ASSERT_NE(module, (HMODULE)NULL);
    }
    void TearDown() override { WEP(0); }

    // The export's address looked up by name and by ordinal, which must agree.
    void* Lookup(const char* name, WORD ordinal) {
        FARPROC byName = GetProcAddress(module, name);
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
        EXPECT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName, byOrdinal) << name << " and ordinal " << ordinal;
        return reinterpret_cast<void*>(byName);
    }

    HMODULE module = NULL;
};

TEST_F(ExportedFunctions, NameAndOrdinalGiveTheImportedAddress) {
    EXPECT_EQ(Lookup("WEP", 1), reinterpret_cast<void*>(&WEP));
    EXPECT_EQ(Lookup("Tallyform_Register", 2), reinterpret_cast<void*>(&Tallyform_Register));
    EXPECT_EQ(Lookup("Tallyform_Show3D", 3), reinterpret_cast<void*>(&Tallyform_Show3D));
    EXPECT_EQ(GetProcAddress(module, "WEP@4"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "_WEP@4"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "_Tallyform_Register"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(4)), nullptr);
}

TEST_F(ExportedFunctions, WepRemovesItsOwnArgument) {
    void* wep = Lookup("WEP", 1);
    ASSERT_NE(wep, nullptr);
    const uint32_t args[1] = {0xdeadbeef};
    uint32_t result = 0;
    EXPECT_EQ(StackLeftByCall(wep, args, 1, &result), 0u);
    EXPECT_EQ(result, 1u);

    TallyformWepProc typed = reinterpret_cast<TallyformWepProc>(wep);
    LONG typedResult = 0;
    EXPECT_EQ(StackShiftOfTypedCall([&] { typedResult = typed(7); }), 0u);
    EXPECT_EQ(typedResult, 1);
}

TEST_F(ExportedFunctions, RegisterLeavesItsSixArgumentsToTheCaller) {
    void* reg = Lookup("Tallyform_Register", 2);
    ASSERT_NE(reg, nullptr);
    // No window: the call is refused at once and shows nothing.
    RegCounters counters = {5, 7, 9};
    LONG registered = 3;
    const uint32_t args[6] = {
        0, 0, 1, 0, reinterpret_cast<uint32_t>(&counters), reinterpret_cast<uint32_t>(&registered)};
    uint32_t result = 0;
    EXPECT_EQ(StackLeftByCall(reg, args, 6, &result), 24u);
    EXPECT_EQ(static_cast<LONG>(result), -1);

    TallyformRegisterProc typed = reinterpret_cast<TallyformRegisterProc>(reg);
    LONG typedResult = 0;
    EXPECT_EQ(StackShiftOfTypedCall([&] { typedResult = typed(NULL, 0, 1, 0, &counters, &registered); }), 0u);
    EXPECT_EQ(typedResult, -1);
    EXPECT_EQ(counters.timesRegistered, 5);
    EXPECT_EQ(counters.timesBypassed, 7);
    EXPECT_EQ(counters.timesRun, 9);
    EXPECT_EQ(registered, 3);
}

TEST_F(ExportedFunctions, Show3DTakesNoArgumentsAndRemovesNothing) {
    void* show3d = Lookup("Tallyform_Show3D", 3);
    ASSERT_NE(show3d, nullptr);
    // Show3D loads the system's CTL3D32.DLL, which the three-dimensional
    // controls tests replace while they run; wait until it is the system's own.
    SystemCtl3dSlot slot;
    ASSERT_TRUE(slot.Held());
    // Two words of the caller's own on the stack: a function that removed
    // anything would take them away.
    const uint32_t args[2] = {0x11111111, 0x22222222};
    uint32_t result = 0;
    EXPECT_EQ(StackLeftByCall(show3d, args, 2, &result), 8u);

    TallyformShow3DProc typed = reinterpret_cast<TallyformShow3DProc>(show3d);
    EXPECT_EQ(StackShiftOfTypedCall([&] { typed(); }), 0u);
    WEP(0);
}

}  // namespace
