// The settings file DOVIRIR.dll reads beside itself, for the tests that
// point the library at a receiver of theirs.
#ifndef TALLYFORM_TESTS_LIBRARY_SETTINGS_H
#define TALLYFORM_TESTS_LIBRARY_SETTINGS_H

#include <windows.h>

#include <string>

// dovirir.ini in the folder of module (NULL: this program).
std::string SettingsFileBeside(HMODULE module);

// Settings that send over TCP to 127.0.0.1:port, waiting replySeconds for a reply.
std::string TcpSettings(int port, int replySeconds);

#endif
