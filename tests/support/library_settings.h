// The settings file DOVIRIR.dll reads beside itself, for the tests that
// point the library at a receiver of theirs.
#ifndef TALLYFORM_TESTS_LIBRARY_SETTINGS_H
#define TALLYFORM_TESTS_LIBRARY_SETTINGS_H

#include <windows.h>

#include <string>

// The folder of module (NULL: this program), ending in a backslash.
std::string FolderOf(HMODULE module);

// dovirir.ini in the folder of module (NULL: this program).
std::string SettingsFileBeside(HMODULE module);

// The folder of the DOVIRIR.dll this program loaded, and its settings file.
std::string LibraryFolder();
std::string LibrarySettingsFile();

// Settings that send over TCP to 127.0.0.1:port, waiting replySeconds for a reply.
std::string TcpSettings(int port, int replySeconds);

#endif
