// Both shipped DLLs as the loader sees them: address randomisation and no
// execution of data, no section that is both writable and executable,
// imports from the Windows system DLLs only (and TALYFRM2 from DOVIRIR), no
// way to load CTL3D32.DLL but by its full path in the system directory, and
// the stack protector inside the module.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ctl3d_support.h"
#include "pe_file.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

struct ShippedDll {
    const char* name;
    const char* folder;            // relative to this program's folder
    const char* mayImportBesides;  // the one DLL beside the system's it may import, or ""
};

// The modules as built for shipping, beside the sample host.
const ShippedDll Shipped[] = {
    {"TALYFRM2.dll", "..\\bin\\", "dovirir.dll"},
    {"DOVIRIR.dll", "..\\bin\\", ""},
};

class Hardening : public testing::TestWithParam<ShippedDll> {
protected:
    void SetUp() override {
        path = ProgramDirectory() + GetParam().folder + GetParam().name;
        ASSERT_TRUE(FileExists(path)) << path;
        pe.reset(new PeFile(path));
        ASSERT_TRUE(pe->Parse()) << path << " is no 32-bit PE file";
    }
    std::string path;
    std::unique_ptr<PeFile> pe;
};

TEST_P(Hardening, IsMovableAndKeepsDataFromRunning) {
    const IMAGE_NT_HEADERS32& nt = pe->Nt();
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_NE(nt.FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
    EXPECT_NE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, 0) << "no ASLR";
    EXPECT_NE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, 0) << "no DEP";
    EXPECT_EQ(nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED, 0);
    EXPECT_NE(pe->Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u) << "no relocations to move it by";
}

TEST_P(Hardening, NoSectionIsBothWritableAndExecutable) {
    ASSERT_FALSE(pe->Sections().empty());
    for (const IMAGE_SECTION_HEADER& section : pe->Sections()) {
        const std::string name(reinterpret_cast<const char*>(section.Name),
                               strnlen(reinterpret_cast<const char*>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
        const bool writable = (section.Characteristics & IMAGE_SCN_MEM_WRITE) != 0;
        const bool executable = (section.Characteristics & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_CNT_CODE)) != 0;
        EXPECT_FALSE(writable && executable) << "section " << name;
    }
}

TEST_P(Hardening, ImportsOnlyFromTheSystem) {
    char systemDirectory[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryA(systemDirectory, MAX_PATH), 0u);
    std::vector<ImportedDll> dlls = ImportsOf(*pe);
    ASSERT_FALSE(dlls.empty());
    for (const ImportedDll& dll : dlls) {
        const std::string name = Lower(dll.name);
        if (name == GetParam().mayImportBesides) {
            continue;
        }
        EXPECT_NE(name, "ctl3d32.dll") << "imported, so the loader would search for it";
        EXPECT_NE(name.rfind("lib", 0), 0u) << dll.name << " is a compiler runtime (libssp, libgcc, ...)";
        EXPECT_FALSE(name.rfind("msvcr", 0) == 0 && name != "msvcrt.dll")
            << dll.name << " is a redistributable";
        EXPECT_NE(GetFileAttributesA((std::string(systemDirectory) + "\\" + dll.name).c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << dll.name << " is not a Windows system DLL";
    }
}

// The window subclass functions come from COMCTL32 by their ordinals (410
// to 413), which every version from 5.8 on exports; version 5.8, what a
// host without a manifest for version 6 gets, has no names for them, and a
// module that imported them by name would not load there.
TEST_P(Hardening, TakesComctl32FunctionsByOrdinal) {
    for (const ImportedDll& dll : ImportsOf(*pe)) {
        if (Lower(dll.name) != "comctl32.dll") {
            continue;
        }
        for (DWORD thunk : dll.thunks) {
            ASSERT_NE(thunk & IMAGE_ORDINAL_FLAG32, 0u) << "imported by name: " << pe->TextAt(thunk + 2);
            EXPECT_GE(IMAGE_ORDINAL32(thunk), 410u);
            EXPECT_LE(IMAGE_ORDINAL32(thunk), 413u);
        }
    }
}

// Every mention of CTL3D32 in the file follows a backslash: the name only
// ever ends a path (the system directory's), it is never there alone for a
// load by name, which would search the host's folders first.
TEST_P(Hardening, NamesCtl3d32OnlyAsTheEndOfAPath) {
    const std::vector<char>& bytes = pe->Bytes();
    const std::string text = Lower(std::string(bytes.begin(), bytes.end()));
    int mentions = 0;
    for (size_t at = text.find("ctl3d32"); at != std::string::npos; at = text.find("ctl3d32", at + 1)) {
        ++mentions;
        EXPECT_TRUE(at > 0 && text[at - 1] == '\\') << "a bare CTL3D32 name at file offset " << at;
    }
    if (std::string(GetParam().name) == "TALYFRM2.dll") {
        EXPECT_GE(mentions, 1) << "TALYFRM2 names the library it loads";
    }
}

// The stack protector's guard: the module's own runtime for it
// (src/runtime/stack_guard.cpp) keeps the guard in one word of writable
// data, 0xBB40E64E in the file until the module's constructors replace it at
// load with a value from RtlGenRandom (ADVAPI32's SystemFunction036, which
// nothing else in either module uses). Every protected function reads that
// word twice, on entry and before it returns, through an absolute address
// the base relocations name: the code's many reads of it show the protected
// functions are there, stripped or not.
enum : DWORD { GUARD_START_VALUE = 0xBB40E64Eu };

// How often code reads each word of writable data through an absolute
// address: the base relocations that lie in executable sections, by the
// address they hold.
std::map<DWORD, int> DataWordsReadByCode(const PeFile& pe) {
    std::map<DWORD, int> reads;
    const DWORD imageBase = pe.Nt().OptionalHeader.ImageBase;
    const IMAGE_DATA_DIRECTORY& directory = pe.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
    for (DWORD at = directory.VirtualAddress; at < directory.VirtualAddress + directory.Size;) {
        const IMAGE_BASE_RELOCATION* block = pe.AtRva<IMAGE_BASE_RELOCATION>(at);
        if (block == nullptr || block->SizeOfBlock < sizeof(IMAGE_BASE_RELOCATION)) {
            ADD_FAILURE() << "base relocations run out of the file";
            break;
        }
        for (DWORD entry = sizeof(IMAGE_BASE_RELOCATION); entry + sizeof(WORD) <= block->SizeOfBlock;
             entry += sizeof(WORD)) {
            const WORD* item = pe.AtRva<WORD>(at + entry);
            if (item == nullptr || (*item >> 12) != IMAGE_REL_BASED_HIGHLOW) {
                continue;
            }
            const DWORD site = block->VirtualAddress + (*item & 0x0FFF);
            const DWORD* address = pe.AtRva<DWORD>(site);
            if (address != nullptr && pe.InExecutableSection(site) && *address >= imageBase) {
                const DWORD target = *address - imageBase;
                if (pe.InWritableDataSection(target)) {
                    ++reads[target];
                }
            }
        }
        at += block->SizeOfBlock;
    }
    return reads;
}

TEST_P(Hardening, CarriesTheStackProtector) {
    int guardReads = 0;
    for (const auto& word : DataWordsReadByCode(*pe)) {
        const DWORD* value = pe->AtRva<DWORD>(word.first);
        if (value != nullptr && *value == GUARD_START_VALUE) {
            guardReads = std::max(guardReads, word.second);
        }
    }
    // Ten protected functions at the least; each module has dozens.
    EXPECT_GE(guardReads, 20) << "built without -fstack-protector-strong, or without its runtime?";

    bool seedsTheGuard = false;
    for (const ImportedDll& dll : ImportsOf(*pe)) {
        if (Lower(dll.name) != "advapi32.dll") {
            continue;
        }
        for (DWORD thunk : dll.thunks) {
            if ((thunk & IMAGE_ORDINAL_FLAG32) == 0 && pe->TextAt(thunk + 2) == "SystemFunction036") {
                seedsTheGuard = true;
            }
        }
    }
    EXPECT_TRUE(seedsTheGuard) << "the guard is not seeded from RtlGenRandom";
}

INSTANTIATE_TEST_SUITE_P(ShippedDlls, Hardening, testing::ValuesIn(Shipped),
                         [](const testing::TestParamInfo<ShippedDll>& p) {
                             std::string name = p.param.name;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
