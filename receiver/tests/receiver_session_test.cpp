// Sessions with a running receiver: a sound record is stored with what came
// with it; each kind of bad input gets its ERR, is stored nowhere, and the
// receiver serves the next sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "event_log.h"
#include "protocol/tfrp_text.h"
#include "running_receiver.h"
#include "sample_record.h"
#include "tfrp_client.h"

namespace {

std::string RecordMessage(const std::string& record) {
    char line[TFRP_LINE_MAX + 1];
    // Line and record form one string, so a test can send them in one write, join several of them,
    // or cut them at any byte.
    size_t n = TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(record.size()), RecordCrc(record));
    return std::string(line, n) + record;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so "<closed>" or an empty answer gives
    // false instead of reading past the end.
    return text.compare(0, prefix.size(), prefix) == 0;
}

class ReceiverSession : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // receiver that did not start.
    void SetUp() override { ASSERT_TRUE(receiver.Start()); }

    // Must stay above receiver, which is built from it; members are destroyed in reverse order, so
    // the folder also outlasts the receiver.
    Scratch scratch;
    RunningReceiver receiver{scratch};
};

TEST_F(ReceiverSession, StoresASoundRecordWithItsReceiptProductPeerAndTime) {
    std::string record = SampleRecord();
    // Taken before the session and again after it, to bracket the time of receipt. Times of this
    // fixed form sort as text in the order of time, so plain string comparison is enough; equal
    // values are allowed because the text stops at whole seconds.
    std::string before = UtcNowIso8601();
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    EXPECT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    EXPECT_EQ("ACK 1", client.SendRecord(record));
    EXPECT_EQ("BYE", client.Bye());
    EXPECT_TRUE(client.WaitClosed());
    std::string after = UtcNowIso8601();

    std::vector<StoredRegistration> rows = receiver.Rows();
    ASSERT_EQ(1u, rows.size());
    const StoredRegistration& row = rows[0];
    EXPECT_EQ(1u, row.receipt);
    EXPECT_EQ("DMO", row.product);
    EXPECT_TRUE(StartsWith(row.peer, "127.0.0.1:")) << row.peer;
    EXPECT_LE(before, row.received);
    EXPECT_GE(after, row.received);
    // The length is asserted before positions 10 and 19 are read. In the example, 10 is the T
    // between date and time and 19 is the closing Z.
    ASSERT_EQ(20u, row.received.size());  // 2026-12-24T03:10:07Z
    EXPECT_EQ('T', row.received[10]);
    EXPECT_EQ('Z', row.received[19]);
    EXPECT_EQ(record, row.record);
    EXPECT_EQ(SampleFields(), row.fields);
    // The log line names the same peer, address and port, as the stored row, so a row can be
    // traced to its session.
    std::string log = receiver.LogTextWith(row.peer + " DMO stored receipt 1\n");
    EXPECT_NE(std::string::npos, log.find(row.peer + " DMO stored receipt 1\n")) << log;
}

TEST_F(ReceiverSession, KeepsAnsiTextExactAndItsFieldsAsUtf8) {
    std::vector<std::string> fields = SampleFields();
    // A hexadecimal escape runs on as long as hexadecimal digits follow. It ends here because l is
    // none; a name with a letter from a to f at that place would need the literal split in two.
    fields[2] = "M\xFCller";  // ü in Windows-1252
    fields[4] = "Malm\xF6";
    std::string record = JoinRecord(fields);
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", record));
    std::vector<StoredRegistration> rows = receiver.Rows();
    ASSERT_EQ(1u, rows.size());
    // The record is kept byte for byte as sent, while its fields are converted: the single byte FC
    // becomes C3 BC, and F6 becomes C3 B6.
    EXPECT_EQ(record, rows[0].record);
    EXPECT_EQ("M\xC3\xBCller", rows[0].fields[2]);
    EXPECT_EQ("Malm\xC3\xB6", rows[0].fields[4]);
}

TEST_F(ReceiverSession, AsksAgainAfterABadChecksumAndStoresTheGoodResend) {
    std::string record = SampleRecord();
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    // Flipping the lowest bit gives a checksum that is certain to differ from the right one.
    EXPECT_TRUE(StartsWith(client.SendRecordWithCrc(record, RecordCrc(record) ^ 1), "ERR 411 "));
    EXPECT_TRUE(receiver.Rows().empty());
    std::string damaged = record;
    // The length is unchanged, so the receiver still finds the end of the record and only the
    // checksum can give the damage away.
    damaged[5] = 'x';  // a byte changed on the line, the CRC of the original
    EXPECT_TRUE(StartsWith(client.SendRecordWithCrc(damaged, RecordCrc(record)), "ERR 411 "));
    // The same session goes on after two refusals, which works only if the receiver has consumed
    // the refused bytes in full. The receipt is 1 because refused records use up no number.
    EXPECT_EQ("ACK 1", client.SendRecord(record));
    EXPECT_EQ("BYE", client.Bye());
    std::vector<StoredRegistration> rows = receiver.Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(record, rows[0].record);
    std::string log = receiver.LogTextWith("DMO stored receipt 1");
    EXPECT_NE(std::string::npos, log.find("DMO refused ERR 411 checksum mismatch")) << log;
    EXPECT_NE(std::string::npos, log.find("DMO stored receipt 1")) << log;
}

TEST_F(ReceiverSession, TakesSeveralRecordsInOneSessionAndAWholeSessionInOneWrite) {
    std::string a = SampleRecord("-a");
    std::string b = SampleRecord("-b");
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    // One write may reach the receiver in one read, so it must find the messages by line ends and
    // by the announced record length, and keep what follows a message for the next step.
    ASSERT_TRUE(client.Send("TFRP 1 DMO\r\n" + RecordMessage(a) + RecordMessage(b) + "BYE\r\n"));
    EXPECT_EQ("OK 1 tallyform-receiver", client.ReadLine());
    EXPECT_EQ("ACK 1", client.ReadLine());
    EXPECT_EQ("ACK 2", client.ReadLine());
    EXPECT_EQ("BYE", client.ReadLine());
    // ReadLine gives "<closed>" in place of a line once the receiver has ended the connection.
    EXPECT_EQ("<closed>", client.ReadLine());
    std::vector<StoredRegistration> rows = receiver.Rows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(a, rows[0].record);
    EXPECT_EQ(b, rows[1].record);
}

TEST_F(ReceiverSession, AnswersAPeerThatShutsItsSendingSideAfterItsLastMessage) {
    // Whether the receiver sees the end of the stream together with the record or after it depends
    // on timing, so a single round would show little.
    for (int i = 0; i < 20; ++i) {
        // Each round needs a record of its own: the same bytes again would be a duplicate and get
        // the first receipt, not i + 1.
        std::string record = SampleRecord("-" + std::to_string(i));
        TfrpClient client;
        ASSERT_TRUE(client.Connect(receiver.Port()));
        ASSERT_TRUE(client.Send("TFRP 1 DMO\r\n" + RecordMessage(record)));
        // Only the sending direction ends here. The client can still read, and the receiver must
        // not take the end of input for a lost peer before it has answered.
        client.ShutdownSend();
        EXPECT_EQ("OK 1 tallyform-receiver", client.ReadLine());
        EXPECT_EQ("ACK " + std::to_string(i + 1), client.ReadLine());
        EXPECT_EQ("<closed>", client.ReadLine());
    }
    EXPECT_EQ(20u, receiver.Rows().size());
}

TEST_F(ReceiverSession, AssemblesARecordThatComesByteByByte) {
    std::string record = SampleRecord();
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    // The receiver may get the line and the record in many small pieces, so it has to keep an
    // unfinished line, and later an unfinished record, from one read to the next.
    for (char c : RecordMessage(record)) {
        ASSERT_TRUE(client.Send(std::string(1, c)));
    }
    EXPECT_EQ("ACK 1", client.ReadLine());
    ASSERT_EQ(1u, receiver.Rows().size());
    EXPECT_EQ(record, receiver.Rows()[0].record);
}

TEST_F(ReceiverSession, LogsWhatCameInALineItCannotRead) {
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    // Holds a control byte, two quotes and more text than the log will quote, so that one line
    // tries all three rules of the log entry.
    ASSERT_TRUE(client.Send(std::string("GET /\x01\"x\" HTTP/1.1 and a long tail of more words\r\n")));
    EXPECT_EQ("ERR 400 cannot read the line", client.ReadLine());
    EXPECT_TRUE(client.WaitClosed());
    receiver.Stop();
    // The control byte and both quotes are logged as '?', so the quoted text cannot break the log
    // line or its own quotes. The text is cut after 40 characters, at "mo", and the dots mark the
    // cut. The "-" stands where the product would be, as nobody had logged on.
    EXPECT_NE(std::string::npos, receiver.LogText().find("- refused ERR 400 cannot read the line: "
                                                         "\"GET /??x? HTTP/1.1 and a long tail of mo\"...\n"))
        << receiver.LogText();
}

TEST_F(ReceiverSession, ByeBeforeAnyRecordEndsTheSession) {
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    // BYE is the one command tried here without a log-on; RECORD or DISCLOSE at this point gets
    // ERR 400, as the table of bad cases below shows.
    EXPECT_EQ("BYE", client.Bye());
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_TRUE(receiver.Rows().empty());
    EXPECT_NE(std::string::npos,
              receiver.LogTextWith("- ended without a record").find("- ended without a record"));
}

TEST(ReceiverVersions, AnswersWithTheLowerOfBothHighestVersions) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ServerOptions options = TestServerOptions();
    ASSERT_TRUE(receiver.Start(options));
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    // The sender offers 7 and the receiver's highest is 2, so the session runs at 2.
    EXPECT_EQ("OK 2 tallyform-receiver", client.LogOn("DMO", 7));
    EXPECT_EQ("ACK 1", client.SendRecord(SampleRecord()));

    // A later receiver serving versions 3 to 5.
    options.policy.versionMin = 3;
    options.policy.versionMax = 5;
    // The same RunningReceiver is started again with new options. The port is asked for anew in
    // each round below, as it need not be the earlier one.
    ASSERT_TRUE(receiver.Start(options));
    // With 3 to 5 served, a sender at 9 is brought down to 5, and senders at 5, 4 and 3 keep their
    // own version. A sender below 3 is refused instead; "version too old" in BadCases covers that.
    struct {
        long sender;
        const char* answer;
    } cases[] = {{9, "OK 5 tallyform-receiver"},
                 {5, "OK 5 tallyform-receiver"},
                 {4, "OK 4 tallyform-receiver"},
                 {3, "OK 3 tallyform-receiver"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(client.Connect(receiver.Port()));
        EXPECT_EQ(c.answer, client.LogOn("DMO", c.sender)) << c.sender;
    }
}

// A store that cannot store.
class BrokenStore : public RegistrationStore {
public:
    StoreOutcome Store(const IncomingRecord&) override {
        StoreOutcome outcome;
        // Only the error text is set; the rest of the outcome keeps its defaults, which the
        // receiver must take as not stored.
        outcome.error = "disk full";
        return outcome;
    }
    // Reports success without calling the callback, like a store that holds no rows.
    bool List(uint32_t, const std::function<bool(const StoredRegistration&)>&, std::string*) override {
        return true;
    }
};

TEST(ReceiverStorage, AnswersErr451WhenTheRecordCannotBeStored) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    BrokenStore broken;
    ASSERT_TRUE(receiver.Start(TestServerOptions(), &broken));
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    // The sender is told only to try later. The cause, "disk full", belongs in the log, where it
    // is looked for below; the exact comparison would catch it leaking into the answer.
    EXPECT_EQ("ERR 451 could not store the record, try later", client.SendRecord(SampleRecord()));
    EXPECT_TRUE(client.WaitClosed());
    receiver.Stop();
    EXPECT_NE(std::string::npos, receiver.LogTextWith("refused ERR 451")
                                     .find("refused ERR 451 could not store the record: disk full"));
}

// One bad session: what the sender sends, step by step, and the answer
// each step must get; after the last the receiver closes the connection.
struct Step {
    std::string send;
    // Where a case gives only the start, such as "ERR 410 ", the wording after the code may change
    // without breaking the test.
    std::string answer;  // the answer line starts with this
};

struct BadCase {
    const char* what;
    std::vector<Step> steps;
    // An empty list lets every product log on: the cases with DMO and with ABC both rely on this.
    // A list that is not empty must hold DMO, because the sender after the bad one logs on with
    // it.
    std::vector<std::string> products;  // the receiver's allow-list
    // Also the version with which the next, good sender logs on.
    long versionMin;                    // the receiver's oldest version served
};

std::string Record35() {
    std::vector<std::string> f = SampleFields();
    f.pop_back();
    return JoinRecord(f);
}

std::string Record37() {
    std::vector<std::string> f = SampleFields();
    f.push_back("X");
    return JoinRecord(f);
}

std::string RecordWith(int field, const std::string& value) {
    std::vector<std::string> f = SampleFields();
    // Fields count from 1, as in the receiver's messages, so RecordWith(30, "12") changes f[29]
    // and must be answered with "field 30". The number has to lie within 1 to 36.
    f[field - 1] = value;
    return JoinRecord(f);
}

std::string Binary(size_t n, unsigned seed) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
        // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
        // arithmetic wraps around by definition, and the bytes are taken from the bits above the
        // lowest 16.
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The last step of each case must expect "ERR " and a three-digit code, because the test cuts the
// code out of it. Numbers out of range get 410, even 99999999999999999999, which does not fit in
// 64 bits; lengths that are not plain digits get 400. A record with a right checksum but wrong
// contents gets 412, or 413 for another product's code. Steps that log on expect OK, so a failure
// shows which step went wrong.
std::vector<BadCase> BadCases() {
    const Step logOn = {"TFRP 1 DMO\r\n", "OK 1 tallyform-receiver"};
    const Step logOn2 = {"TFRP 2 DMO\r\n", "OK 2 tallyform-receiver"};
    // The last 2 bytes of a sample record are its CR LF. The "LF only" case puts back just the LF,
    // so only the missing CR is wrong there.
    std::string noLineEnd = SampleRecord().substr(0, SampleRecord().size() - 2);
    std::string binaryLine = Binary(60, 7) + "\r\n";
    // A zero byte inside the line: code that treated it as a C string would see only the first
    // three bytes.
    binaryLine[3] = '\0';
    return {
        {"35 fields", {logOn, {RecordMessage(Record35()), "ERR 412 35 fields, not 36"}}, {}, 1},
        {"37 fields", {logOn, {RecordMessage(Record37()), "ERR 412 37 fields, not 36"}}, {}, 1},
        {"no CR LF", {logOn, {RecordMessage(noLineEnd), "ERR 412 the record does not end in CR LF"}}, {}, 1},
        {"LF only",
         {logOn, {RecordMessage(noLineEnd + "\n"), "ERR 412 the record does not end in CR LF"}},
         {},
         1},
        {"code field of two",
         {logOn,
          {RecordMessage(RecordWith(30, "12")),
           "ERR 412 field 30 (code position 6) longer than one character"}},
         {},
         1},
        {"over-width field",
         {logOn,
          {RecordMessage(RecordWith(7, "123456789012")),
           "ERR 412 field 7 (ZIP or postal code) longer than 11"}},
         {},
         1},
        {"empty product code",
         {logOn, {RecordMessage(RecordWith(1, "")), "ERR 412 field 1 (product code) is empty"}},
         {},
         1},
        {"line break inside a field",
         {logOn,
          {RecordMessage(RecordWith(4, "12 Harbour\r\nRoad")),
           "ERR 412 field 4 (address) holds control byte 13"}},
         {},
         1},
        {"product code of another product",
         {{"TFRP 1 ABC\r\n", "OK 1 "},
          {RecordMessage(SampleRecord()), "ERR 413 product code does not end in ABC"}},
         {},
         1},
        {"length 0", {logOn, {"RECORD 0 00000000\r\n", "ERR 410 "}}, {}, 1},
        {"length 4097", {logOn, {"RECORD 4097 00000000\r\n", "ERR 410 "}}, {}, 1},
        {"length of 20 digits", {logOn, {"RECORD 99999999999999999999 00000000\r\n", "ERR 410 "}}, {}, 1},
        {"length not a number", {logOn, {"RECORD twelve 00000000\r\n", "ERR 400 "}}, {}, 1},
        {"length negative", {logOn, {"RECORD -5 00000000\r\n", "ERR 400 "}}, {}, 1},
        {"checksum not hexadecimal", {logOn, {"RECORD 12 checksum\r\n", "ERR 400 "}}, {}, 1},
        {"overlong line before log-on",
         {{std::string(200, 'A') + "\r\n", "ERR 400 line longer than 128 bytes"}},
         {},
         1},
        {"overlong line after log-on",
         {logOn, {"RECORD 12 " + std::string(5000, '0') + "\r\n", "ERR 400 line longer than 128 bytes"}},
         {},
         1},
        {"garbage text", {{"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "ERR 400 cannot read the line"}}, {}, 1},
        {"binary bytes", {{binaryLine, "ERR 400 "}}, {}, 1},
        {"binary record with its checksum", {logOn, {RecordMessage(Binary(300, 11)), "ERR 412 "}}, {}, 1},
        {"line without CR", {{"TFRP 1 DMO\n", "ERR 400 a line ends in CR LF"}}, {}, 1},
        {"RECORD before TFRP", {{RecordMessage(SampleRecord()), "ERR 400 log on with TFRP first"}}, {}, 1},
        {"TFRP twice", {logOn, {"TFRP 1 DMO\r\n", "ERR 400 already logged on"}}, {}, 1},
        {"a receiver's answer", {logOn, {"ACK 5\r\n", "ERR 400 "}}, {}, 1},
        {"product identifier too long", {{"TFRP 1 ABCDEFGHIJKLMNOP\r\n", "ERR 400 "}}, {}, 1},
        {"unknown product", {{"TFRP 1 XYZ\r\n", "ERR 401 product XYZ not served"}}, {"DMO", "ABC"}, 1},
        {"version too old", {{"TFRP 2 DMO\r\n", "ERR 402 version 2 not served"}}, {}, 3},
        {"DISCLOSE before TFRP", {{"DISCLOSE yes\r\n", "ERR 400 log on with TFRP first"}}, {}, 1},
        {"DISCLOSE in a version 1 session",
         {logOn, {"DISCLOSE yes\r\n", "ERR 400 unknown command DISCLOSE"}},
         {},
         1},
        {"DISCLOSE with another answer",
         {logOn2, {"DISCLOSE maybe\r\n", "ERR 400 cannot read the line"}},
         {},
         1},
        {"DISCLOSE in capitals", {logOn2, {"DISCLOSE YES\r\n", "ERR 400 cannot read the line"}}, {}, 1},
        {"DISCLOSE without an answer", {logOn2, {"DISCLOSE\r\n", "ERR 400 cannot read the line"}}, {}, 1},
        {"a receiver's OK", {logOn2, {"OK\r\n", "ERR 400 a receiver's answer"}}, {}, 1},
    };
}

TEST(ReceiverRefuses, EachKindOfBadInputWithItsCodeAndStoresNothing) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.what);
        // Each case has its own folder and receiver, so the good record at the end must get
        // receipt 1. Any other number would mean that the bad input had used one up.
        Scratch scratch;
        RunningReceiver receiver(scratch);
        ServerOptions options = TestServerOptions();
        options.policy.products = c.products;
        options.policy.versionMin = c.versionMin;
        // The receiver as built, or one that serves only newer senders.
        options.policy.versionMax = std::max<long>(c.versionMin, TFRP_VERSION_MAX);
        ASSERT_TRUE(receiver.Start(options));

        TfrpClient client;
        ASSERT_TRUE(client.Connect(receiver.Port()));
        for (const Step& step : c.steps) {
            client.Send(step.send);  // may fail once the receiver has closed
            // The answer is read even when the send failed, since the receiver may have answered
            // and closed before the whole message was out, as with the line of 5000 digits.
            std::string answer = client.ReadLine();
            EXPECT_TRUE(StartsWith(answer, step.answer)) << "got '" << answer << "'";
        }
        EXPECT_TRUE(client.WaitClosed(3000));
        // Checked before the good sender comes, whose record would otherwise hide a row left by
        // the bad one.
        EXPECT_TRUE(receiver.Rows().empty());

        // The receiver goes on serving.
        TfrpClient next;
        ASSERT_TRUE(next.Connect(receiver.Port()));
        // Uses the oldest version served: where that is 3, a log-on with version 1 would be
        // refused and would prove nothing about the receiver.
        ASSERT_TRUE(StartsWith(next.LogOn("DMO", c.versionMin), "OK "));
        EXPECT_EQ("ACK 1", next.SendRecord(SampleRecord()));
        EXPECT_EQ(1u, receiver.Rows().size());

        // Skips the four characters of "ERR " and takes three: "ERR 412 35 fields, not 36" gives
        // "412".
        std::string code = c.steps.back().answer.substr(4, 3);
        // The receiver is stopped first, so that its log is complete when it is read.
        receiver.Stop();
        EXPECT_NE(std::string::npos, receiver.LogText().find("refused ERR " + code)) << receiver.LogText();
    }
}

// --- The player's disclosure answer (version 2) ------------------------------

// One session: log on with version, send each DISCLOSE line (each answered
// OK), then each record. Returns the answers to the records.
std::vector<std::string> Session(unsigned short port, long version, const std::vector<std::string>& discloses,
                                 const std::vector<std::string>& records) {
    TfrpClient client;
    std::vector<std::string> answers;
    // A failed connection gives an empty list, which the callers notice when they compare the
    // answers with what they expect.
    if (!client.Connect(port)) {
        return answers;
    }
    EXPECT_EQ("OK " + std::to_string(version) + " tallyform-receiver", client.LogOn("DMO", version));
    for (const std::string& d : discloses) {
        // Each OK is read before the next line goes out; otherwise it would be taken for the
        // answer to the first record.
        client.Send("DISCLOSE " + d + "\r\n");
        EXPECT_EQ("OK", client.ReadLine()) << d;
    }
    for (const std::string& r : records) {
        // The answer is handed back unchecked, because the callers expect different receipts, such
        // as "ACK 1" again for a resend.
        answers.push_back(client.SendRecord(r));
    }
    EXPECT_EQ("BYE", client.Bye());
    return answers;
}

// The answer a session carries is stored with each record that follows it,
// as the player's, at the time received; the last DISCLOSE before a record
// counts; a version 1 sender and a version 2 sender without DISCLOSE leave
// it unknown.
TEST(ReceiverDisclosure, StoresThePlayersAnswerWithEachRecordThatFollowsIt) {
    struct Case {
        const char* what;
        long version;
        std::vector<std::string> discloses;
        int records;
        int disclosure;
        const char* source;
    } cases[] = {
        {"version 1", 1, {}, 1, DISCLOSURE_UNKNOWN, ""},
        {"version 2 without an answer", 2, {}, 1, DISCLOSURE_UNKNOWN, ""},
        {"yes", 2, {"yes"}, 1, DISCLOSURE_YES, "player"},
        {"no", 2, {"no"}, 1, DISCLOSURE_NO, "player"},
        {"yes, then no", 2, {"yes", "no"}, 1, DISCLOSURE_NO, "player"},
        {"yes for two records", 2, {"yes"}, 2, DISCLOSURE_YES, "player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        RunningReceiver receiver(scratch);
        ASSERT_TRUE(receiver.Start());
        std::vector<std::string> records;
        for (int i = 0; i < c.records; ++i) {
            // The index in the suffix makes the records of one case differ. Equal records would be
            // stored once, and the case with two records would find only one row.
            records.push_back(JoinRecord(SampleFields("-" + std::to_string(i))));
        }
        std::vector<std::string> answers = Session(receiver.Port(), c.version, c.discloses, records);
        ASSERT_EQ(static_cast<size_t>(c.records), answers.size());
        std::vector<StoredRegistration> rows = receiver.Rows();
        // Must hold before the loop, which uses the row's index to look up the record that was
        // sent.
        ASSERT_EQ(static_cast<size_t>(c.records), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(c.disclosure, rows[i].disclosure);
            EXPECT_EQ(c.source, rows[i].discloseSource);
            // An answer carries the same time as the record it came with; with no answer the time
            // stays empty, like the source.
            EXPECT_EQ(c.disclosure == DISCLOSURE_UNKNOWN ? "" : rows[i].received, rows[i].discloseAt);
            EXPECT_EQ(records[i], rows[i].record);  // the bytes as sent
        }
    }
}

// Once only: the same bytes sent again, with another answer or none, get
// the first receipt and leave the first answer as it was stored.
TEST(ReceiverDisclosure, AResendKeepsTheFirstAnswer) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ASSERT_TRUE(receiver.Start());
    std::string said = JoinRecord(SampleFields("-said"));
    std::string unsaid = JoinRecord(SampleFields("-unsaid"));
    // The two records start out differently: "-said" is stored with a yes, while "-unsaid" comes
    // from a version 1 sender, which cannot give an answer.
    EXPECT_EQ(std::vector<std::string>({"ACK 1"}), Session(receiver.Port(), 2, {"yes"}, {said}));
    EXPECT_EQ(std::vector<std::string>({"ACK 2"}), Session(receiver.Port(), 1, {}, {unsaid}));
    // Taken when both records are stored and nothing has been sent twice, so it holds the state
    // that the resends must leave alone.
    std::vector<StoredRegistration> before = receiver.Rows();
    // Three resends follow: the first record with the opposite answer, the same record with none,
    // and the unanswered record with a yes. Each gets its old receipt, so to the sender a resend
    // looks like a success.
    EXPECT_EQ(std::vector<std::string>({"ACK 1"}), Session(receiver.Port(), 2, {"no"}, {said}));
    EXPECT_EQ(std::vector<std::string>({"ACK 1"}), Session(receiver.Port(), 1, {}, {said}));
    EXPECT_EQ(std::vector<std::string>({"ACK 2"}), Session(receiver.Port(), 2, {"yes"}, {unsaid}));
    std::vector<StoredRegistration> after = receiver.Rows();
    // Still two rows: a resend must not add one.
    ASSERT_EQ(2u, after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(before[i].disclosure, after[i].disclosure) << i;
        EXPECT_EQ(before[i].discloseSource, after[i].discloseSource) << i;
        EXPECT_EQ(before[i].discloseAt, after[i].discloseAt) << i;
    }
    // Comparing before with after would also pass if both were wrong from the start, so the values
    // themselves are checked: the yes was kept, and the late yes did not fill in the unknown.
    EXPECT_EQ(DISCLOSURE_YES, after[0].disclosure);
    EXPECT_EQ(DISCLOSURE_UNKNOWN, after[1].disclosure);
}

}  // namespace
