// The Linux side of Wine, for the tests that start native programs (the
// receiver, the modem simulator's peers) and read the files they leave.
#ifndef TALLYFORM_TESTS_LINUX_SIDE_H
#define TALLYFORM_TESTS_LINUX_SIDE_H

#include <windows.h>

#include <functional>
#include <string>

// The Windows name of a Linux path (Wine's drive Z: is the root).
std::string WindowsPath(const std::string& unixPath);

// Whether the Linux path names a file or folder.
bool Exists(const std::string& unixPath);

// The bytes of the file at the Linux path (empty when it cannot be opened).
std::string ReadAll(const std::string& unixPath);

// Starts a shell command line as a Linux process. Wine gives no handle that
// follows a Linux process, so the commands leave files behind to wait for.
// The command must hold no double quotes.
bool RunShell(const std::string& command);

// Waits up to milliseconds for the Linux path to exist.
bool WaitForFile(const std::string& unixPath, DWORD milliseconds);

// The path in single quotes for the shell.
std::string Quoted(const std::string& path);

// Wine's translation of a Windows path into the Unix one, or empty.
std::string UnixPathOf(const std::string& windowsPath);

// Runs a Unix program with Wine (which starts a non-Windows executable with
// fork and exec; its process handle cannot be waited for) and waits until
// done() holds, at most milliseconds (ten seconds unless told).
bool RunUnixUntil(const std::string& commandLine, const std::function<bool()>& done,
                  DWORD milliseconds = 10000);

#endif
