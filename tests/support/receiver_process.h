// The native registration receiver run as a Linux process for a test: it
// serves on a free loopback port with its database and logs in a folder of
// its own, and what it stored is read back with the sqlite3 program.
#ifndef TALLYFORM_TESTS_RECEIVER_PROCESS_H
#define TALLYFORM_TESTS_RECEIVER_PROCESS_H

#include <string>
#include <vector>

class ReceiverProcess {
public:
    // programPath: the receiver's Linux path; folderPath: an existing Linux folder
    // for its database, logs and the files the start and stop leave.
    ReceiverProcess(const std::string& programPath, const std::string& folderPath);
    ~ReceiverProcess();
    ReceiverProcess(const ReceiverProcess&) = delete;
    ReceiverProcess& operator=(const ReceiverProcess&) = delete;

    // Stops a receiver this one started, then starts anew on a free loopback
    // port; products limits the product identifiers it takes (empty: any).
    // timeout(1) ends it in any case should the test program die before
    // stopping it. Returns the port, 0 on failure.
    int Start(const std::string& products = "");

    // The same, also serving registrations over HTTPS on a free loopback
    // port with the PEM certificate and key at these Linux paths (the key
    // readable by its owner only). Returns the HTTPS port, 0 on failure.
    int StartWithHttps(const std::string& certificate, const std::string& key);

    // The same, also serving the web console on a free loopback port with
    // the password file at this Linux path (ConsolePort tells the port).
    // Returns the TFRP port, 0 on failure.
    int StartWithConsole(const std::string& passwordFile);

    // Ends the receiver and waits until its process is gone.
    void Stop();

    // The records the receiver holds, in the order received.
    std::vector<std::string> Records();

    // What the receiver wrote to its log.
    std::string Log() const;

    // What sqlite3 answers to a query on the receiver's database: one line a
    // row, the columns separated by '|'.
    std::string Query(const std::string& sql);

    // The console's port when the receiver was started with one, else 0.
    int ConsolePort() const;

    int Port() const { return port; }
    int HttpsPort() const { return httpsPort; }
    // The database's Linux path.
    std::string Database() const;

private:
    // Starts serve with further arguments; fills port from the port file
    // and, with https, httpsPort from its ".https" companion.
    bool Launch(const std::string& arguments, bool https);

    std::string program;
    std::string folder;
    bool running = false;
    int runs = 0;
    int queries = 0;
    int port = 0;
    int httpsPort = 0;
};

#endif
