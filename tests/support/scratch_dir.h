// Work-file folders for tests of the delivery writers: a fresh folder under
// the real temporary directory that the process takes as its temporary
// directory while it lives (the file helpers of file_bytes.h with it).
#ifndef TALLYFORM_TESTS_SCRATCH_DIR_H
#define TALLYFORM_TESTS_SCRATCH_DIR_H

#include <string>
#include <vector>

#include "file_bytes.h"

// Creates the folder and points TMP and TEMP at it, so that GetTempPathA
// names it; the destructor restores both variables and the current
// directory, and removes the folder with what the test left in it.
// The links a writer must neither follow nor remove when one stands at the
// path it writes: to a file of the user's, and to a device.
struct PlantedLink {
    const char* what;
    const char* unixTarget;  // NULL: the user's file the test names
};
extern const PlantedLink PlantedLinks[2];

class ScratchTempDir {
public:
    ScratchTempDir();
    ~ScratchTempDir();
    ScratchTempDir(const ScratchTempDir&) = delete;
    ScratchTempDir& operator=(const ScratchTempDir&) = delete;

    bool Ok() const { return ok; }
    // The folder, ending in a backslash.
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + name; }

    // Points TMP and TEMP at value instead (a folder that need not exist).
    void SetTemp(const std::string& value) const;
    // Makes the folder the current directory until the destructor runs.
    void EnterAsCurrentDirectory();

    // Makes name in the folder a symbolic link to the Unix file unixTarget,
    // by running ln on the Unix side of Wine. False (with the reason in
    // *why) when that is not possible here.
    bool LinkToUnixFile(const std::string& name, const char* unixTarget, std::string* why);

    // Makes name in the folder a symbolic link to the file at the Windows
    // path target, the same way.
    bool LinkToFile(const std::string& name, const std::string& target, std::string* why);

    // Makes name in the folder the link planted says: to the Unix file it
    // names, or else to the file at the Windows path usersFile.
    bool Plant(const PlantedLink& link, const std::string& name, const std::string& usersFile,
               std::string* why);

    // Removes the links made so far, the way they came (Wine's file
    // functions would follow them).
    void RemoveUnixLinks();

private:
    bool ok = false;
    std::string path;
    std::string savedTmp, savedTemp;
    bool hadTmp = false, hadTemp = false;
    std::string savedCurrentDirectory;
    std::vector<std::string> unixLinks;
};

// Whether this program runs under a file size limit of 0 (the ctest entries
// named *_write_failure start it so, through /bin/sh's ulimit with the
// signal ignored): every write to a file then fails as on a full disk,
// while files can still be created, read and deleted.
bool UnderFileSizeLimit();

#endif
