// Both shipped DLLs as the loader sees them: address randomisation and no
// execution of data, no section that is both writable and executable,
// imports from the Windows system DLLs only (and TALYFRM2 from DOVIRIR), no
// way to load CTL3D32.DLL but by its full path in the system directory, and
// the stack protector's runtime inside the module.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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
    const char* folder;           // relative to this program's folder
    const char* mayImportBesides;  // the one DLL beside the system's it may import, or ""
};

// The modules as built for shipping, beside the sample host.
const ShippedDll kShipped[] = {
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
        EXPECT_FALSE(name.rfind("msvcr", 0) == 0 && name != "msvcrt.dll") << dll.name << " is a redistributable";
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

// The stack protector's runtime (libssp, linked statically) seeds its guard
// value from CryptGenRandom when the module loads; nothing else in either
// module uses that function, so its import shows that the runtime, and
// with it the protected functions, are in the module, stripped or not.
TEST_P(Hardening, CarriesTheStackProtector) {
    bool seedsTheGuard = false;
    for (const ImportedDll& dll : ImportsOf(*pe)) {
        if (Lower(dll.name) != "advapi32.dll") {
            continue;
        }
        for (DWORD thunk : dll.thunks) {
            if ((thunk & IMAGE_ORDINAL_FLAG32) == 0 && pe->TextAt(thunk + 2) == "CryptGenRandom") {
                seedsTheGuard = true;
            }
        }
    }
    EXPECT_TRUE(seedsTheGuard) << "built without -fstack-protector-strong?";
}

INSTANTIATE_TEST_SUITE_P(ShippedDlls, Hardening, testing::ValuesIn(kShipped),
                         [](const testing::TestParamInfo<ShippedDll>& p) {
                             std::string name = p.param.name;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
