/*
 * Derives the settings file's path from a loaded module's own file name, and composes the text to
 * put in it.
 */
#include "library_settings.h"

std::string FolderOf(HMODULE module) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    std::string full(path, length);
    // The separator is kept: "C:\app\t.exe" gives "C:\app\". Without one, npos + 1 wraps to 0 and
    // the result is empty.
    return full.substr(0, full.find_last_of("\\/") + 1);
}

std::string SettingsFileBeside(HMODULE module) { return FolderOf(module) + "dovirir.ini"; }

std::string LibraryFolder() { return FolderOf(GetModuleHandleA("DOVIRIR.dll")); }

std::string LibrarySettingsFile() { return SettingsFileBeside(GetModuleHandleA("DOVIRIR.dll")); }

std::string TcpSettings(int port, int replySeconds) {
    return "[Library]\r\nTransport = tcp\r\nHost = 127.0.0.1\r\nPort = " + std::to_string(port) +
           "\r\nReply Timeout = " + std::to_string(replySeconds) + "\r\n";
}
