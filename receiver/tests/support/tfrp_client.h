// A small blocking client of the registration protocol for the receiver's
// tests: every wait has a timeout, nothing here can hang a test.
#ifndef TALLYFORM_RECEIVER_TESTS_TFRP_CLIENT_H
#define TALLYFORM_RECEIVER_TESTS_TFRP_CLIENT_H

#include <cstdint>
#include <string>

class TfrpClient {
public:
    TfrpClient() = default;
    ~TfrpClient();
    TfrpClient(const TfrpClient&) = delete;
    TfrpClient& operator=(const TfrpClient&) = delete;

    // Connects to 127.0.0.1:port, from the loopback address from (any
    // 127.x.y.z; the system's choice when null).
    bool Connect(unsigned short port, const char* from = nullptr);
    bool Send(const std::string& bytes);
    // The next line without its CR LF; "<closed>" when the receiver closed
    // the connection first, "<timeout>" when nothing came within timeoutMs.
    std::string ReadLine(int timeoutMs = 5000);
    // Whether the receiver closes the connection within timeoutMs (data
    // still arriving before the close is dropped).
    bool WaitClosed(int timeoutMs = 5000);
    // Shuts the sending side only: the receiver sees the end, answers can still come.
    void ShutdownSend();
    void Close();

    // Sends "TFRP version product" and returns the answer line.
    std::string LogOn(const std::string& product, long version = 1);
    // Sends RECORD with the record's length and CRC (or the crc given) and
    // the record's bytes; returns the answer line.
    std::string SendRecord(const std::string& record);
    std::string SendRecordWithCrc(const std::string& record, uint32_t crc);
    std::string Bye();

private:
    int fd = -1;
    std::string pending;  // bytes read past the last line
};

// The CRC-32 the protocol puts on a record.
uint32_t RecordCrc(const std::string& record);

// One whole session: log on as product, send record, end. Returns the
// answer to the record ("ACK n", "ERR ..."), or the log-on's answer when it
// was refused.
std::string DeliverRecord(unsigned short port, const std::string& product, const std::string& record);

// The receipt of an "ACK n" answer; 0 for anything else.
uint32_t ReceiptOf(const std::string& answer);

#endif
