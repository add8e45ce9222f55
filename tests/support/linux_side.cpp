#include "linux_side.h"

#include <vector>

#include "file_bytes.h"

std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool Exists(const std::string& unixPath) {
    return GetFileAttributesA(WindowsPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::string& unixPath) { return ReadWholeFile(WindowsPath(unixPath)); }

bool RunShell(const std::string& command) {
    std::string line = "/bin/sh -c \"" + command + "\"";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool WaitForFile(const std::string& unixPath, DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (!Exists(unixPath)) {
        if (GetTickCount() - start > milliseconds) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }
