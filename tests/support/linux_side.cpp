#include "linux_side.h"

#include <vector>

#include "file_bytes.h"
#include "wait_until.h"

std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

bool Exists(const std::string& unixPath) {
    return GetFileAttributesA(WindowsPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::string& unixPath) { return ReadWholeFile(WindowsPath(unixPath)); }

namespace {

// Starts a program of the Linux side (Wine hands a command line naming a Unix
// executable to the Unix side) without waiting for it.
bool StartUnixProgram(const std::string& commandLine) {
    // CreateProcessA takes the command line as a non-const pointer, so it gets a terminated copy
    // of its own.
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    // Closing the handles does not end the program; it only releases this process's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

// The double quotes make the whole command one argument of -c. True means that the shell was
// started, not that the command succeeded.
bool RunShell(const std::string& command) { return StartUnixProgram("/bin/sh -c \"" + command + "\""); }

bool WaitForFile(const std::string& unixPath, DWORD milliseconds) {
    return WaitUntil([&] { return Exists(unixPath); }, milliseconds);
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string UnixPathOf(const std::string& windowsPath) {
    typedef char*(CDECL * UnixFileName)(const WCHAR*);
    UnixFileName toUnix = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // The export belongs to Wine's kernel32; where it is absent the result is empty.
    if (toUnix == nullptr) {
        return std::string();
    }
    WCHAR wide[MAX_PATH * 2];
    // Length -1 converts the terminator too. A path that does not fit the 520 characters makes the
    // call return 0.
    if (MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2) == 0) {
        return std::string();
    }
    char* unixPath = toUnix(wide);
    if (unixPath == nullptr) {
        return std::string();
    }
    std::string result(unixPath);
    // Wine allocates the string on the process heap and leaves it to the caller, so it is freed
    // once copied.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

bool RunUnixUntil(const std::string& commandLine, const std::function<bool()>& done, DWORD milliseconds) {
    return StartUnixProgram(commandLine) && WaitUntil(done, milliseconds);
}
