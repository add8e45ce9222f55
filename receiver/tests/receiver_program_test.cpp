// The tallyform-receiver program itself: serve (stopped by SIGTERM or
// SIGINT), its settings file, list, and the CSV export.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>
#include <vector>

#include "console_auth.h"
#include "protocol/record_fields_text.h"
#include "receiver_process.h"
#include "sample_record.h"
#include "scratch.h"
#include "tfrp_client.h"

namespace {

// The export's columns: receipt, received, product and peer, the line's
// fields, then the disclosure answer, its source and its time.
constexpr size_t DISCLOSE_COLUMN = 4 + RECORD_FIELD_COUNT;
constexpr size_t CSV_COLUMNS = DISCLOSE_COLUMN + 3;

// Reads CSV as RFC 4180 defines it, strictly: CR LF ends a row, a quoted
// field may hold anything with its quotes doubled. False on anything else.
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>* rows) {
    rows->clear();
    std::vector<std::string> row;
    std::string field;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    return false;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') {
                    return false;
                }
                field += text[i++];
            }
        }
        if (i < text.size() && text[i] == ',') {
            row.push_back(field);
            field.clear();
            ++i;
        } else if (text.compare(i, 2, "\r\n") == 0) {
            row.push_back(field);
            field.clear();
            rows->push_back(row);
            row.clear();
            i += 2;
        } else {
            return false;  // a bare CR or LF, or text after a closing quote
        }
    }
    return row.empty() && field.empty();
}

class ReceiverProgram : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which the tests then ask from the process. Each
    // call names the same database and log, so a second start in one test finds what the first one
    // left.
    std::vector<std::string> ServeArgs() {
        return {"--listen", "127.0.0.1:0", "--db", db, "--log", log, "--timeout", "2"};
    }

    // Must stay first: the initialisers of db and log below call it.
    Scratch scratch;
    std::string db = scratch.Path("registrations.db");
    std::string log = scratch.Path("receiver.log");
};

TEST_F(ReceiverProgram, ServesUntilSigtermAndKeepsTheDataForTheNextStart) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs()));
    EXPECT_EQ("listening on 127.0.0.1:" + std::to_string(process.Port()), process.ListeningLine());
    EXPECT_EQ("ACK 1", DeliverRecord(process.Port(), "DMO", SampleRecord("-a")));
    TfrpClient open;  // a session still open when the receiver is stopped
    ASSERT_TRUE(open.Connect(process.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", open.LogOn("DMO"));
    EXPECT_EQ(0, process.Stop(SIGTERM));
    EXPECT_TRUE(open.WaitClosed(1000));
    std::string text = ReadWholeFile(log);
    EXPECT_NE(std::string::npos, text.find("DMO stored receipt 1\n")) << text;
    EXPECT_NE(std::string::npos, text.find("DMO receiver stopping without a record\n")) << text;
    EXPECT_NE(std::string::npos, text.find("stopping on SIGTERM\n")) << text;
    EXPECT_NE(std::string::npos, text.find(" stopped\n")) << text;

    ReceiverProcess again;
    ASSERT_TRUE(again.Start(ServeArgs()));
    EXPECT_EQ("ACK 1", DeliverRecord(again.Port(), "DMO", SampleRecord("-a")));
    EXPECT_EQ("ACK 2", DeliverRecord(again.Port(), "DMO", SampleRecord("-b")));
    EXPECT_EQ(0, again.Stop(SIGINT));
    EXPECT_NE(std::string::npos, ReadWholeFile(log).find("stopping on SIGINT\n"));

    CommandResult list = RunReceiverProgram({"list", "--db", db});
    EXPECT_EQ(0, list.status) << list.err;
    EXPECT_NE(std::string::npos, list.out.find("Lindqvist-a")) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("Lindqvist-b")) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("2 registrations\n")) << list.out;
}

TEST_F(ReceiverProgram, ListsWhatItHoldsAsATable) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs()));
    std::vector<std::string> fields = SampleFields();
    fields[1] = "Bartholomew-Alexander-Jr";  // longer than a cell
    fields[2] = "M\xFCller";
    ASSERT_EQ("ACK 1", DeliverRecord(process.Port(), "DMO", JoinRecord(fields)));
    ASSERT_EQ("ACK 2", DeliverRecord(process.Port(), "DMO", SampleRecord()));
    EXPECT_EQ(0, process.Stop(SIGTERM));

    CommandResult list = RunReceiverProgram({"list", "--db", db});
    ASSERT_EQ(0, list.status) << list.err;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = list.out.find('\n', start)) != std::string::npos; start = nl + 1) {
        lines.push_back(list.out.substr(start, nl - start));
    }
    ASSERT_EQ(4u, lines.size()) << list.out;
    EXPECT_EQ(0u, lines[0].find("receipt  received"));
    EXPECT_NE(std::string::npos, lines[0].find("product code"));
    EXPECT_NE(std::string::npos, lines[0].find("last name"));
    EXPECT_EQ(0u, lines[1].find("1  "));
    EXPECT_EQ(0u, lines[2].find("2  "));
    EXPECT_NE(std::string::npos, lines[1].find("M\xC3\xBCller"));
    // Columns line up: the product column starts at the same place in each.
    EXPECT_EQ(lines[0].find("product "), lines[1].find("DMO"));
    EXPECT_EQ(lines[0].find("product "), lines[2].find("DMO"));
    EXPECT_EQ("2 registrations", lines[3]);

    CommandResult missing = RunReceiverProgram({"list", "--db", scratch.Path("none.db")});
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(std::string::npos, missing.err.find("cannot open the database"));
    EXPECT_FALSE(std::ifstream(scratch.Path("none.db")).good());
    // Another program's SQLite file is read, not changed.
    std::string other = scratch.Path("other.db");
    WriteWholeFile(other, "");  // an empty file is a valid, empty SQLite database
    CommandResult notOurs = RunReceiverProgram({"export", "--db", other});
    EXPECT_EQ(1, notOurs.status);
    EXPECT_NE(std::string::npos, notOurs.err.find("not a registration database")) << notOurs.err;
    EXPECT_EQ("", ReadWholeFile(other));
}

TEST_F(ReceiverProgram, ExportsCsvThatReadsBackToTheStoredFields) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs()));
    std::vector<std::vector<std::string>> sent;
    std::vector<std::string> a = SampleFields();
    a[3] = "12 Harbour Road, Flat 4";  // comma
    a[2] = "O'Neil \"Ned\"";           // quotes
    sent.push_back(a);
    std::vector<std::string> b = SampleFields("-b");
    b[1] = "\"";        // a lone quote
    b[11] = ",";        // a lone comma
    b[4] = "Malm\xF6";  // Windows-1252
    sent.push_back(b);
    sent.push_back(SampleFields("-c"));
    for (size_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ("ACK " + std::to_string(i + 1), DeliverRecord(process.Port(), "DMO", JoinRecord(sent[i])));
    }
    EXPECT_EQ(0, process.Stop(SIGTERM));

    CommandResult out = RunReceiverProgram({"export", "--db", db});
    ASSERT_EQ(0, out.status) << out.err;
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(ParseCsv(out.out, &rows)) << out.out;
    ASSERT_EQ(4u, rows.size());
    ASSERT_EQ(CSV_COLUMNS, rows[0].size());
    EXPECT_EQ("receipt", rows[0][0]);
    EXPECT_EQ("received", rows[0][1]);
    EXPECT_EQ("product", rows[0][2]);
    EXPECT_EQ("peer", rows[0][3]);
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        EXPECT_EQ(RecordFields[i].name, rows[0][4 + i]);
    }
    // The disclosure answer after the fields: none came with these.
    EXPECT_EQ(std::vector<std::string>({"disclose to third parties", "disclosure source", "disclosure time"}),
              std::vector<std::string>(rows[0].begin() + DISCLOSE_COLUMN, rows[0].end()));
    b[4] = "Malm\xC3\xB6";
    sent[1] = b;
    for (size_t r = 0; r < sent.size(); ++r) {
        ASSERT_EQ(CSV_COLUMNS, rows[r + 1].size());
        EXPECT_EQ(std::to_string(r + 1), rows[r + 1][0]);
        EXPECT_EQ("DMO", rows[r + 1][2]);
        EXPECT_EQ(0u, rows[r + 1][3].find("127.0.0.1:"));
        EXPECT_EQ(sent[r],
                  std::vector<std::string>(rows[r + 1].begin() + 4, rows[r + 1].begin() + DISCLOSE_COLUMN));
        EXPECT_EQ(std::vector<std::string>({"unknown", "", ""}),
                  std::vector<std::string>(rows[r + 1].begin() + DISCLOSE_COLUMN, rows[r + 1].end()));
    }
    EXPECT_NE(std::string::npos, out.out.find(",\"O'Neil \"\"Ned\"\"\",\"12 Harbour Road, Flat 4\","));
    EXPECT_NE(std::string::npos, out.out.find(",\"\"\"\","));

    CommandResult toFile = RunReceiverProgram({"export", "--db", db, "--out", scratch.Path("out.csv")});
    ASSERT_EQ(0, toFile.status) << toFile.err;
    EXPECT_EQ("", toFile.out);
    EXPECT_EQ(out.out, ReadWholeFile(scratch.Path("out.csv")));
}

// set-disclosure records the maker's answer (source maker, an audit row by
// the command line) over the player's or none; the export then carries each
// answer with its source and time.
TEST_F(ReceiverProgram, SetDisclosureRecordsTheMakersAnswerAndTheExportCarriesEachAnswer) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs()));
    TfrpClient client;
    ASSERT_TRUE(client.Connect(process.Port()));
    ASSERT_EQ("OK 2 tallyform-receiver", client.LogOn("DMO", 2));
    ASSERT_TRUE(client.Send("DISCLOSE yes\r\n"));
    ASSERT_EQ("OK", client.ReadLine());
    ASSERT_EQ("ACK 1", client.SendRecord(JoinRecord(SampleFields("-player"))));
    client.Close();
    ASSERT_EQ("ACK 2", DeliverRecord(process.Port(), "DMO", JoinRecord(SampleFields("-card"))));
    EXPECT_EQ(0, process.Stop(SIGTERM));

    CommandResult set =
        RunReceiverProgram({"set-disclosure", "--db", db, "--receipt", "2", "--answer", "no"});
    ASSERT_EQ(0, set.status) << set.err;
    EXPECT_EQ("registration 2: disclose to third parties no\n", set.out);
    struct Refused {
        std::vector<std::string> args;
        int status;
    } refused[] = {
        {{"--receipt", "2", "--answer", "maybe"}, 2},
        {{"--receipt", "0", "--answer", "yes"}, 2},
        {{"--receipt", "3", "--answer", "yes"}, 1},
    };
    for (const Refused& r : refused) {
        std::vector<std::string> args = {"set-disclosure", "--db", db};
        args.insert(args.end(), r.args.begin(), r.args.end());
        EXPECT_EQ(r.status, RunReceiverProgram(args).status) << r.args[1] << " " << r.args[3];
    }

    CommandResult out = RunReceiverProgram({"export", "--db", db});
    ASSERT_EQ(0, out.status) << out.err;
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(ParseCsv(out.out, &rows)) << out.out;
    ASSERT_EQ(3u, rows.size());
    ASSERT_EQ(CSV_COLUMNS, rows[1].size());
    ASSERT_EQ(CSV_COLUMNS, rows[2].size());
    EXPECT_EQ(std::vector<std::string>({"yes", "player", rows[1][1]}),
              std::vector<std::string>(rows[1].begin() + DISCLOSE_COLUMN, rows[1].end()));
    EXPECT_EQ("no", rows[2][DISCLOSE_COLUMN]);
    EXPECT_EQ("maker", rows[2][DISCLOSE_COLUMN + 1]);
    EXPECT_EQ(20u, rows[2][DISCLOSE_COLUMN + 2].size()) << rows[2][DISCLOSE_COLUMN + 2];
    EXPECT_LE(rows[2][1], rows[2][DISCLOSE_COLUMN + 2]) << "answered after it was received";
}

TEST_F(ReceiverProgram, TakesItsSettingsFromAFileAndTheCommandLineOverIt) {
    std::string ini = scratch.Path("receiver.ini");
    // Listens on port 0, so the port file is where the chosen port can be read.
    WriteWholeFile(ini, "[receiver]\nlisten = 127.0.0.1:0\ndatabase = " + db + "\nlog = " + log +
                            "\nproducts = ABC\ntimeout = 1\nport-file = " + scratch.Path("port") + "\n");
    ReceiverProcess fromFile;
    ASSERT_TRUE(fromFile.Start({"--config", ini}));
    EXPECT_EQ(std::to_string(fromFile.Port()) + "\n", ReadWholeFile(scratch.Path("port")));
    // Only ABC is served here, so the log-on as DMO is refused and the record never gets a
    // receipt.
    EXPECT_TRUE(DeliverRecord(fromFile.Port(), "DMO", SampleRecord()).compare(0, 7, "ERR 401") == 0);
    EXPECT_EQ(0, fromFile.Stop(SIGTERM));

    ReceiverProcess overridden;
    // The option stands before --config and still wins, so precedence does not depend on the order
    // of the arguments. ACK 1 below also shows that the refusal above used up no receipt.
    ASSERT_TRUE(overridden.Start({"--products", "DMO", "--config", ini}));
    EXPECT_EQ("ACK 1", DeliverRecord(overridden.Port(), "DMO", SampleRecord()));
    EXPECT_EQ(0, overridden.Stop(SIGTERM));
    // Both runs wrote to the same log, so the second start must add to the file and not empty it.
    EXPECT_NE(std::string::npos, ReadWholeFile(log).find("products ABC\n"));
    EXPECT_NE(std::string::npos, ReadWholeFile(log).find("products DMO\n"));
}

TEST_F(ReceiverProgram, RefusesBadUsageAndAnAddressItCannotUse) {
    struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{}, 2, "usage:"},
        {{"fly"}, 2, "unknown command fly"},
        {{"serve", "--colour", "blue"}, 2, "unknown option --colour"},
        {{"serve", "--timeout"}, 2, "--timeout needs a value"},
        {{"serve", "--listen", "localhost"}, 2, "--listen: listen address must be HOST:PORT"},
        {{"serve", "--products", "A B"}, 2, "not a product identifier"},
        {{"serve", "--config", "/nonexistent/receiver.ini"}, 2, "cannot read the settings file"},
        {{"list", "--out", "x.csv"}, 2, "unknown option --out"},
    };
    for (auto& c : cases) {
        CommandResult r = RunReceiverProgram(c.args);
        EXPECT_EQ(c.status, r.status) << c.err;
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    }
    // A port already taken on loopback.
    ReceiverProcess first;
    ASSERT_TRUE(first.Start(ServeArgs()));
    std::string taken = "127.0.0.1:" + std::to_string(first.Port());
    CommandResult second = RunReceiverProgram({"serve", "--listen", taken, "--db", db, "--log", log});
    EXPECT_EQ(1, second.status);
    EXPECT_NE(std::string::npos, second.err.find("cannot listen on " + taken)) << second.err;
    EXPECT_EQ(0, first.Stop(SIGTERM));

    for (std::vector<std::string> args :
         {std::vector<std::string>{"--help"}, {"backup", "--help"}, {"serve", "--db", db, "--help"}}) {
        CommandResult help = RunReceiverProgram(args);
        EXPECT_EQ(0, help.status) << args.back();
        EXPECT_NE(std::string::npos, help.out.find("tallyform-receiver serve"));
        EXPECT_NE(std::string::npos, help.out.find("  --stop-grace SEC\n"));
    }
}

TEST_F(ReceiverProgram, PrintsAOneTimeLoginLinkForTheRunningConsole) {
    std::string pw = scratch.Path("console.password");
    std::string ports = scratch.Path("port");
    std::string error;
    ASSERT_TRUE(WritePasswordFile(pw, HashConsolePassword("console pass 1"), &error)) << error;
    std::vector<std::string> args = ServeArgs();
    args.insert(args.end(),
                {"--console", "127.0.0.1:0", "--console-password-file", pw, "--port-file", ports});
    ReceiverProcess serve;
    ASSERT_TRUE(serve.Start(args));
    std::string consolePort;
    for (int i = 0; i < 100 && consolePort.empty(); ++i) {
        consolePort = ReadWholeFile(ports + ".console");
        if (consolePort.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(consolePort.empty());
    consolePort = consolePort.substr(0, consolePort.find('\n'));

    CommandResult noPort =
        RunReceiverProgram({"login-link", "--console", "127.0.0.1:0", "--console-password-file", pw});
    EXPECT_EQ(noPort.status, 1);
    EXPECT_NE(noPort.err.find("--port-file"), std::string::npos) << noPort.err;

    CommandResult link = RunReceiverProgram(
        {"login-link", "--console", "127.0.0.1:0", "--console-password-file", pw, "--port-file", ports});
    ASSERT_EQ(link.status, 0) << link.err;
    std::string prefix = "http://127.0.0.1:" + consolePort + "/login-link?token=";
    ASSERT_EQ(link.out.rfind(prefix, 0), 0u) << link.out;
    std::string token = link.out.substr(prefix.size(), 64);
    EXPECT_NE(link.err.find("once, within 5 minutes"), std::string::npos) << link.err;

    httplib::Client c("127.0.0.1", static_cast<unsigned short>(std::stoi(consolePort)));
    c.set_read_timeout(10, 0);
    auto in = c.Post("/login-link", "token=" + token, "application/x-www-form-urlencoded");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 303);
    EXPECT_EQ(in->get_header_value("Set-Cookie").rfind("tallyform_session=", 0), 0u);
    auto again = c.Post("/login-link", "token=" + token, "application/x-www-form-urlencoded");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403);
    EXPECT_EQ(0, serve.Stop(SIGTERM));
    EXPECT_EQ(ReadWholeFile(log).find(token), std::string::npos);
}

}  // namespace
