// A 32-bit PE file (a DLL of the project) read as a file, for tests of what
// the loader and a host see: headers, sections, the import directory.
#ifndef TALLYFORM_TESTS_MODULE_PE_FILE_H
#define TALLYFORM_TESTS_MODULE_PE_FILE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file, with bounds-checked access by file offset and
// by relative virtual address.
class PeFile {
public:
    explicit PeFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Parse() {
        const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(0);
        if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) {
            return false;
        }
        nt = At<IMAGE_NT_HEADERS32>(static_cast<size_t>(dos->e_lfanew));
        if (nt == nullptr || nt->Signature != IMAGE_NT_SIGNATURE ||
            nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
            return false;
        }
        size_t sectionTable = static_cast<size_t>(dos->e_lfanew) +
                              offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                              nt->FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER* section =
                At<IMAGE_SECTION_HEADER>(sectionTable + i * sizeof(IMAGE_SECTION_HEADER));
            if (section == nullptr) {
                return false;
            }
            sections.push_back(*section);
        }
        return true;
    }

    const IMAGE_NT_HEADERS32& Nt() const { return *nt; }

    const IMAGE_DATA_DIRECTORY& Directory(int index) const { return nt->OptionalHeader.DataDirectory[index]; }

    template <typename T>
    const T* At(size_t offset) const {
        if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
            return nullptr;
        }
        return reinterpret_cast<const T*>(bytes.data() + offset);
    }

    // File offset of a relative virtual address, or SIZE_MAX.
    size_t OffsetOf(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& section : sections) {
            DWORD size = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
                return section.PointerToRawData + (rva - section.VirtualAddress);
            }
        }
        return SIZE_MAX;
    }

    template <typename T>
    const T* AtRva(DWORD rva) const {
        size_t offset = OffsetOf(rva);
        // At checks again because OffsetOf goes by the section headers alone and may give an
        // offset past the end of the file.
        return offset == SIZE_MAX ? nullptr : At<T>(offset);
    }

    // The terminated text at a relative virtual address ("" when outside).
    std::string TextAt(DWORD rva) const {
        size_t offset = OffsetOf(rva);
        if (offset == SIZE_MAX || offset >= bytes.size()) {
            return "";
        }
        const char* begin = bytes.data() + offset;
        const void* end = memchr(begin, '\0', bytes.size() - offset);
        return end == nullptr ? "" : std::string(begin, static_cast<const char*>(end));
    }

    bool InExecutableSection(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& section : sections) {
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.Misc.VirtualSize) {
                return (section.Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
            }
        }
        return false;
    }

    bool InWritableDataSection(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& section : sections) {
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.Misc.VirtualSize) {
                return (section.Characteristics & IMAGE_SCN_MEM_WRITE) != 0 &&
                       (section.Characteristics & IMAGE_SCN_MEM_EXECUTE) == 0;
            }
        }
        return false;
    }

    const std::vector<IMAGE_SECTION_HEADER>& Sections() const { return sections; }
    const std::vector<char>& Bytes() const { return bytes; }

private:
    std::vector<char> bytes;
    const IMAGE_NT_HEADERS32* nt = nullptr;
    std::vector<IMAGE_SECTION_HEADER> sections;
};


// One import descriptor. The name keeps the file's spelling, so compare it without regard to case.
// A thunk with IMAGE_ORDINAL_FLAG32 set holds an ordinal (0x8000019A is 410); otherwise it is the
// address of a two-byte hint followed by the function's name, hence TextAt(thunk + 2).
struct ImportedDll {
    std::string name;
    std::vector<DWORD> thunks;  // the import lookup table's entries
};

inline std::vector<ImportedDll> ImportsOf(const PeFile& pe) {
    std::vector<ImportedDll> dlls;
    const IMAGE_DATA_DIRECTORY& directory = pe.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    for (DWORD at = directory.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const IMAGE_IMPORT_DESCRIPTOR* descriptor = pe.AtRva<IMAGE_IMPORT_DESCRIPTOR>(at);
        if (descriptor == nullptr) {
            ADD_FAILURE() << "import directory runs out of the file";
            break;
        }
        if (descriptor->Name == 0 && descriptor->FirstThunk == 0) {
            break;
        }
        ImportedDll dll;
        dll.name = pe.TextAt(descriptor->Name);
        DWORD lookup =
            descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
        for (DWORD entry = lookup;; entry += sizeof(IMAGE_THUNK_DATA32)) {
            const IMAGE_THUNK_DATA32* thunk = pe.AtRva<IMAGE_THUNK_DATA32>(entry);
            if (thunk == nullptr) {
                ADD_FAILURE() << "import lookup table of " << dll.name << " runs out of the file";
                break;
            }
            if (thunk->u1.Ordinal == 0) {
                break;
            }
            dll.thunks.push_back(thunk->u1.Ordinal);
        }
        dlls.push_back(dll);
    }
    return dlls;
}

#endif
