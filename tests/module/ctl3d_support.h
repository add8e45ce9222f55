// Helpers of the three-dimensional controls tests: the CTL3D32.DLL stand-ins
// (see tests/ctl3d_standin), their call log, and the CTL3D32.DLL slot of the
// Windows system directory in the project's Wine prefix.
#ifndef TALLYFORM_TESTS_MODULE_CTL3D_SUPPORT_H
#define TALLYFORM_TESTS_MODULE_CTL3D_SUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"

inline std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

inline std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

// The folder of this test program.
inline std::string ProgramDirectory() { return DirectoryOf(ModulePath(NULL)); }

inline std::string SystemCtl3dPath() {
    char directory[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    return std::string(directory, length) + "\\CTL3D32.DLL";
}

// A built stand-in: "system", "planted" or "partial".
inline std::string StandinPath(const char* variant) {
    return ProgramDirectory() + "ctl3d-standin\\" + variant + "\\CTL3D32.DLL";
}

// Full path of the CTL3D32.DLL loaded in this process, or "" when none is.
inline std::string LoadedCtl3dPath() {
    HMODULE module = GetModuleHandleA("ctl3d32.dll");
    return module == NULL ? std::string() : ModulePath(module);
}

inline bool SamePath(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The stand-ins' log: one word per call, attach and detach, in order.
inline void ClearStandinLog() { SetEnvironmentVariableA("CTL3D_STANDIN_LOG", NULL); }

inline std::vector<std::string> StandinLog() {
    std::vector<char> text(8192);
    DWORD length = GetEnvironmentVariableA("CTL3D_STANDIN_LOG", text.data(), static_cast<DWORD>(text.size()));
    std::vector<std::string> words;
    if (length == 0 || length >= text.size()) {
        return words;
    }
    std::istringstream in(std::string(text.data(), length));
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The log word of a call with an instance handle, as the stand-ins write it.
inline std::string CallWord(const char* call, int marker, HINSTANCE instance) {
    char word[96];
    snprintf(word, sizeof word, "%s:%d:%08lx", call, marker,
             static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(instance)));
    return word;
}

inline std::string LoadWord(const char* event, int marker) {
    return std::string(event) + ":" + std::to_string(marker);
}

// A library file's bytes, read as the standard streams read it.
inline std::vector<char> ReadLibraryBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The CTL3D32.DLL of the system directory, which these tests replace by a
// stand-in or remove while they run, and give back afterwards. Test programs
// run in parallel, so a machine-wide mutex lets one program at a time hold
// the slot; a program that only loads the library holds it too, so that the
// file does not change under it.
//
// The file that was there first is kept in memory and, in case a run is
// interrupted before it gives the file back, in a copy in the temporary
// directory; a stand-in found in the slot is replaced by that copy. The copy
// is deleted when the slot is given back with the file in place.
//
// Wine's loader opens the system directory's CTL3D32.DLL without write
// sharing even when a DLL override disables the library, so every program
// that calls Tallyform_Show3D takes the slot, whatever it expects to find.
// ctest runs these programs under one resource lock as well.
class SystemCtl3dSlot {
public:
    SystemCtl3dSlot() {
        lock = CreateMutexA(NULL, FALSE, "Tallyform.Tests.SystemCtl3dSlot");
        DWORD waited = lock == NULL ? WAIT_FAILED : WaitForSingleObject(lock, 240000);
        held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (!held) {
            return;
        }
        path = SystemCtl3dPath();
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        backupPath = std::string(temp) + "tallyform-system-ctl3d32.dll";

        // A wildcard makes the search report the name as the directory
        // spells it.
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path.substr(0, path.size() - 1) + "?").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return;
        }
        FindClose(search);
        originalPath = DirectoryOf(path) + found.cFileName;
        std::vector<char> bytes = ReadLibraryBytes(path);
        if (!IsStandin(bytes)) {
            original = bytes;
            hadOriginal = true;
            WriteLibraryBytes(backupPath, original);
            return;
        }
        // Left behind by an interrupted run.
        changed = true;
        std::vector<char> backup = ReadLibraryBytes(backupPath);
        if (!backup.empty() && !IsStandin(backup)) {
            original = backup;
            hadOriginal = true;
        }
    }

    ~SystemCtl3dSlot() {
        if (held) {
            Restore();
            // The copy only guards against an interrupted run; once the
            // file is back (or was never changed) it has served.
            if (!backupPath.empty() && (!hadOriginal || ReadLibraryBytes(path) == original)) {
                DeleteFileA(backupPath.c_str());
            }
            ReleaseMutex(lock);
        }
        if (lock != NULL) {
            CloseHandle(lock);
        }
    }

    SystemCtl3dSlot(const SystemCtl3dSlot&) = delete;
    SystemCtl3dSlot& operator=(const SystemCtl3dSlot&) = delete;

    bool Held() const { return held; }

    // Puts a built stand-in into the slot.
    bool Install(const char* variant) {
        changed = true;
        return held && CopyFileA(StandinPath(variant).c_str(), path.c_str(), FALSE) != 0;
    }

    // Leaves the system directory without a CTL3D32.DLL.
    bool Empty() {
        changed = true;
        return held && (!FileExists(path) || DeleteFileA(path.c_str()) != 0);
    }

    // Puts back what was there when the slot was taken.
    void Restore() {
        if (!changed) {
            return;
        }
        // A library that this process still holds (after a failed test) would
        // keep the file from being replaced.
        for (int i = 0; i < 16 && GetModuleHandleA("ctl3d32.dll") != NULL; ++i) {
            FreeLibrary(GetModuleHandleA("ctl3d32.dll"));
        }
        Empty();
        if (hadOriginal) {
            WriteLibraryBytes(originalPath, original);
        }
        changed = false;
    }

private:
    static bool IsStandin(const std::vector<char>& bytes) {
        static const char mark[] = "CTL3D_STANDIN_LOG";
        std::string text(bytes.begin(), bytes.end());
        return text.find(mark) != std::string::npos;
    }

    static void WriteLibraryBytes(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    HANDLE lock = NULL;
    bool held = false;
    std::string path;
    std::string backupPath;
    std::string originalPath;
    std::vector<char> original;
    bool hadOriginal = false;
    bool changed = false;
};

#endif
