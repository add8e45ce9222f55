#include "receiver_process.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdlib.h>

#include "linux_side.h"

ReceiverProcess::ReceiverProcess(const std::string& programPath, const std::string& folderPath)
    : program(programPath), folder(folderPath) {}

ReceiverProcess::~ReceiverProcess() { Stop(); }

std::string ReceiverProcess::Database() const { return folder + "/registrations.db"; }

int ReceiverProcess::Start(const std::string& products) {
    return Launch(products.empty() ? std::string() : " --products " + products, false) ? port : 0;
}

int ReceiverProcess::StartWithHttps(const std::string& certificate, const std::string& key) {
    return Launch(" --https 127.0.0.1:0 --tls-cert " + Quoted(certificate) + " --tls-key " + Quoted(key),
                  true)
               ? httpsPort
               : 0;
}

int ReceiverProcess::StartWithConsole(const std::string& passwordFile) {
    return Launch(" --console 127.0.0.1:0 --console-password-file " + Quoted(passwordFile), false) ? port : 0;
}

bool ReceiverProcess::Launch(const std::string& arguments, bool https) {
    Stop();
    ++runs;
    port = 0;
    httpsPort = 0;
    std::string portFile = folder + "/port-" + std::to_string(runs);
    std::string command = "exec timeout 300 " + Quoted(program) + " serve --listen 127.0.0.1:0 --db " +
                          Quoted(Database()) + " --port-file " + Quoted(portFile) + " --log " +
                          Quoted(folder + "/receiver.log") + arguments;
    // The process id first, then the receiver in its place.
    std::string pidFile = folder + "/pid";
    if (!RunShell("echo $$ > " + Quoted(pidFile) + "; " + command + " >> " +
                  Quoted(folder + "/receiver.out") + " 2>&1")) {
        return false;
    }
    // The HTTPS port file is written after the TFRP one.
    const std::string lastFile = https ? portFile + ".https" : portFile;
    if (!WaitForFile(lastFile, 10000)) {
        ADD_FAILURE() << "the receiver did not start: " << ReadAll(folder + "/receiver.out");
        return false;
    }
    running = true;
    port = atoi(ReadAll(portFile).c_str());
    if (https) {
        httpsPort = atoi(ReadAll(lastFile).c_str());
    }
    return true;
}

void ReceiverProcess::Stop() {
    if (!running) {
        return;
    }
    running = false;
    std::string pid = "$(cat " + Quoted(folder + "/pid") + ")";
    std::string stopped = folder + "/stopped-" + std::to_string(runs);
    RunShell("kill " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done; touch " +
             Quoted(stopped));
    EXPECT_TRUE(WaitForFile(stopped, 10000)) << "the receiver did not stop";
}

std::string ReceiverProcess::Query(const std::string& sql) {
    ++queries;
    std::string result = folder + "/query-" + std::to_string(queries);
    RunShell("sqlite3 " + Quoted(Database()) + " " + Quoted(sql) + " > " + Quoted(result + ".tmp") +
             " 2>&1; mv " + Quoted(result + ".tmp") + " " + Quoted(result));
    if (!WaitForFile(result, 10000)) {
        ADD_FAILURE() << "sqlite3 did not answer";
        return std::string();
    }
    return ReadAll(result);
}

int ReceiverProcess::ConsolePort() const {
    std::string portFile = folder + "/port-" + std::to_string(runs) + ".console";
    return Exists(portFile) ? atoi(ReadAll(portFile).c_str()) : 0;
}

std::vector<std::string> ReceiverProcess::Records() {
    std::vector<std::string> records;
    // One line of hexadecimal digits a record.
    std::string text = Query("SELECT hex(record) FROM registrations ORDER BY receipt;");
    std::string record;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            records.push_back(record);
            record.clear();
        } else if (isxdigit(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            record.push_back(static_cast<char>(strtol(text.substr(i, 2).c_str(), NULL, 16)));
            ++i;
        } else {
            ADD_FAILURE() << "sqlite3: " << text;
            break;
        }
    }
    return records;
}

std::string ReceiverProcess::Log() const { return ReadAll(folder + "/receiver.log"); }
