// Whole files read and written in one call, and a few questions about
// directory entries, for the tests' checks on what the code left on disk.
#ifndef TALLYFORM_TESTS_FILE_BYTES_H
#define TALLYFORM_TESTS_FILE_BYTES_H

#include <windows.h>

#include <string>
#include <vector>

// Writes bytes into a new or truncated file; false when that fails.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The file's bytes; *exists tells whether it could be opened. It is opened
// with the sharing given, by default sharing everything, so that a file
// another handle still holds can be read.
std::string ReadWholeFile(const std::string& path, bool* exists = nullptr,
                          DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

// The same, answering whether the file could be opened.
inline bool ReadFileBytes(const std::string& path, std::string* bytes,
                          DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) {
    bool exists = false;
    *bytes = ReadWholeFile(path, &exists, sharing);
    return exists;
}

// Whether the path names a file or folder (its attributes can be read).
bool FileExists(const std::string& path);
// Whether a directory entry of that name exists (a link to a device too).
bool EntryExists(const std::string& path);
// The names in a folder, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder);
// Whether the file can be opened with no sharing: fails while another
// handle to it is still open.
bool OpensExclusively(const std::string& path);

#endif
