// A temporary folder for one test, removed with everything in it.
#ifndef TALLYFORM_RECEIVER_TESTS_SCRATCH_H
#define TALLYFORM_RECEIVER_TESTS_SCRATCH_H

#include <string>

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& Dir() const { return dir; }
    std::string Path(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);

// The file's text once it holds part, or what it holds when timeoutMs have
// passed without it. The receiver writes its log from its own threads, a
// record's line after the record was answered, so a test that reads the log
// after an answer waits for the line it looks for.
std::string WaitForFileText(const std::string& path, const std::string& part, int timeoutMs = 5000);

#endif
