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

#endif
