/*
 * Gives a test a folder that disappears with its Scratch object, and helpers that read, write and
 * poll whole files.
 */
#include "scratch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

Scratch::Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tallyform-receiver-test-XXXXXX";
    // mkdtemp writes the unique ending over the X characters, so it needs a writable string. On
    // failure dir stays empty and the destructor removes nothing.
    char* made = mkdtemp(&pattern[0]);
    dir = made != nullptr ? made : "";
}

Scratch::~Scratch() {
    if (!dir.empty()) {
        // With an error_code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

// A file that cannot be opened reads as empty, so WaitForFileText can begin before it exists.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string WaitForFileText(const std::string& path, const std::string& part, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text = ReadWholeFile(path);
    while (text.find(part) == std::string::npos && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = ReadWholeFile(path);
    }
    return text;
}
