/*
 * Gives a test its own temporary folder by changing state of the whole process, namely TMP, TEMP
 * and, on request, the current directory, and puts these back in the destructor. Links in the
 * folder are made and removed by Unix commands run through Wine, and their names are kept so that
 * they can be removed before the folder's tree is deleted. A failed setup leaves Ok() false and no
 * folder to remove.
 */
#include "scratch_dir.h"

#include <windows.h>

#include <stdio.h>

#include "linux_side.h"

namespace {

std::string Environment(const char* name, bool* present) {
    char value[1024];
    // The call returns the length without the terminator when the value fits and the needed size
    // with it otherwise, so only a length below the buffer's size means a complete value.
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    *present = length > 0 && length < sizeof value;
    return *present ? std::string(value, length) : std::string();
}

// folder must end in a backslash, as names are appended to it directly. It is removed last because
// RemoveDirectoryA takes only an empty folder.
void RemoveTree(const std::string& folder) {
    for (const std::string& name : FolderEntries(folder)) {
        std::string path = folder + name;
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RemoveTree(path + "\\");
        } else {
            DeleteFileA(path.c_str());
        }
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

ScratchTempDir::ScratchTempDir() {
    // Saved before any early return, since the destructor restores the variables even when the
    // folder was not made.
    savedTmp = Environment("TMP", &hadTmp);
    savedTemp = Environment("TEMP", &hadTemp);
    char current[MAX_PATH];
    DWORD currentLength = GetCurrentDirectoryA(MAX_PATH, current);
    if (currentLength > 0 && currentLength < MAX_PATH) {
        savedCurrentDirectory = current;
    }

    char realTemp[MAX_PATH + 1];
    DWORD length = GetTempPathA(MAX_PATH, realTemp);
    if (length == 0 || length > MAX_PATH) {
        return;
    }
    static unsigned counter = 0;
    char name[64];
    // The process id and tick count tell runs apart, the counter two folders made within one tick,
    // as in tfw-1200-53000-1 and tfw-1200-53000-2.
    snprintf(name, sizeof name, "tfw-%lu-%lu-%u\\", static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<unsigned long>(GetTickCount()), ++counter);
    path = std::string(realTemp) + name;
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
        return;
    }
    SetTemp(path);
    ok = true;
}

ScratchTempDir::~ScratchTempDir() {
    SetEnvironmentVariableA("TMP", hadTmp ? savedTmp.c_str() : nullptr);
    SetEnvironmentVariableA("TEMP", hadTemp ? savedTemp.c_str() : nullptr);
    // Done before the removal, as Windows does not remove a folder that is a process's current
    // directory.
    if (!savedCurrentDirectory.empty()) {
        SetCurrentDirectoryA(savedCurrentDirectory.c_str());
    }
    if (!ok) {
        return;
    }
    RemoveUnixLinks();
    RemoveTree(path);
}

// Wine does not delete a link that leads to a device, and deletes the file
// that a link to a file leads to, so the links go the way they came.
void ScratchTempDir::RemoveUnixLinks() {
    for (size_t i = 0; i < unixLinks.size(); ++i) {
        std::string windowsPath = path + unixLinks[i];
        std::string unixPath = UnixPathOf(windowsPath);
        if (!unixPath.empty()) {
            RunUnixUntil("/bin/rm -f \"" + unixPath + "\"", [&] { return !EntryExists(windowsPath); });
        }
    }
    // Emptied so that the destructor's call does nothing after a test has removed the links
    // itself.
    unixLinks.clear();
}

void ScratchTempDir::SetTemp(const std::string& value) const {
    SetEnvironmentVariableA("TMP", value.c_str());
    SetEnvironmentVariableA("TEMP", value.c_str());
}

void ScratchTempDir::EnterAsCurrentDirectory() { SetCurrentDirectoryA(path.c_str()); }

const PlantedLink PlantedLinks[2] = {{"link to a file of the user's", NULL},
                                     {"link to a device", "/dev/null"}};

bool ScratchTempDir::Plant(const PlantedLink& link, const std::string& name, const std::string& usersFile,
                           std::string* why) {
    return link.unixTarget == NULL ? LinkToFile(name, usersFile, why)
                                   : LinkToUnixFile(name, link.unixTarget, why);
}

bool ScratchTempDir::LinkToUnixFile(const std::string& name, const char* unixTarget, std::string* why) {
    std::string windowsPath = File(name);
    std::string unixPath = UnixPathOf(windowsPath);
    if (unixPath.empty()) {
        *why = "not running under Wine (no wine_get_unix_file_name)";
        return false;
    }
    bool made = RunUnixUntil("/bin/ln -s \"" + std::string(unixTarget) + "\" \"" + unixPath + "\"",
                             [&] { return EntryExists(windowsPath); });
    if (!made) {
        *why = "could not run /bin/ln through Wine";
        return false;
    }
    // Noted only once the link is there, so that RemoveUnixLinks has just real links to undo.
    unixLinks.push_back(name);
    return true;
}

bool ScratchTempDir::LinkToFile(const std::string& name, const std::string& target, std::string* why) {
    std::string unixTarget = UnixPathOf(target);
    if (unixTarget.empty()) {
        *why = "not running under Wine (no wine_get_unix_file_name)";
        return false;
    }
    return LinkToUnixFile(name, unixTarget.c_str(), why);
}

bool UnderFileSizeLimit() {
    char value[16] = {};
    DWORD length = GetEnvironmentVariableA("TALLYFORM_FILE_SIZE_LIMIT", value, sizeof value);
    // False for an unset variable and for any text other than 0, such as unlimited.
    return length > 0 && length < sizeof value && lstrcmpA(value, "0") == 0;
}
