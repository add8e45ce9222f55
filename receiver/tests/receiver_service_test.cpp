// The receiver run as a service, as its own process: SIGHUP reopens the log
// (logrotate), SIGTERM lets a record on its way finish and closes idle
// sessions, the service manager hears READY and STOPPING, and the metrics
// page counts what happened.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "protocol/tfrp_text.h"
#include "receiver_process.h"
#include "sample_record.h"
#include "scratch.h"
#include "tfrp_client.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Waits until the file holds part (the receiver writes from its own threads).
bool WaitForText(const std::string& path, const std::string& part) {
    // The text handed back is searched once more, so a wait that ended without part gives false
    // rather than passing for success.
    return Contains(WaitForFileText(path, part), part);
}

// The RECORD line of a record and the record's bytes.
std::string RecordMessage(const std::string& record) {
    char line[TFRP_LINE_MAX + 1];
    // The line announces the record's size and CRC, and the record must follow it directly. Only
    // the n bytes composed are taken from the buffer.
    size_t n = TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(record.size()), RecordCrc(record));
    return std::string(line, n) + record;
}

class ReceiverService : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so runs side by side do not collide; a test asks
    // process.Port() for the real one. Options in more follow the common ones, as in
    // ServeArgs({"--stop-grace", "4"}).
    std::vector<std::string> ServeArgs(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db",      db,
                                         "--log",    log,           "--timeout", "5"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Must stay above db and log: members are initialised in order of declaration, and both paths
    // are made from scratch. GoogleTest builds a new fixture for each test, so no test sees
    // another's database or log.
    Scratch scratch;
    std::string db = scratch.Path("registrations.db");
    std::string log = scratch.Path("receiver.log");
};

TEST_F(ReceiverService, HangupReopensTheLogThatLogrotateMovedAway) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs()));
    ASSERT_EQ("ACK 1", DeliverRecord(process.Port(), "DMO", SampleRecord("-before")));
    // The record's line is written after its answer: it must be in the log
    // before the log is moved away.
    ASSERT_TRUE(WaitForText(log, "DMO stored receipt 1\n"));
    std::string rotated = scratch.Path("receiver.log.1");
    // A rename does not disturb a file that is open: until the receiver reopens its log by name,
    // it would go on writing to receiver.log.1.
    ASSERT_EQ(0, std::rename(log.c_str(), rotated.c_str()));

    process.Signal(SIGHUP);
    // Waiting for this line in the new file puts the switch before the second record. Without it
    // receipt 2 could still land in the moved file, and the checks below would fail by chance.
    ASSERT_TRUE(WaitForText(log, "log reopened\n")) << "no new log file after SIGHUP";
    ASSERT_EQ("ACK 2", DeliverRecord(process.Port(), "DMO", SampleRecord("-after")));
    EXPECT_TRUE(WaitForText(log, "DMO stored receipt 2\n"));
    EXPECT_EQ(0, process.Stop(SIGTERM));

    // Both files are read after the process has ended, so no line can still be on its way into
    // them.
    std::string before = ReadWholeFile(rotated);
    std::string after = ReadWholeFile(log);
    EXPECT_TRUE(Contains(before, "DMO stored receipt 1\n")) << before;
    EXPECT_FALSE(Contains(before, "receipt 2")) << "written to the moved file after SIGHUP:\n" << before;
    EXPECT_FALSE(Contains(after, "receipt 1\n")) << after;
    EXPECT_TRUE(Contains(after, "stopping on SIGTERM\n")) << after;
}

TEST_F(ReceiverService, HangupKeepsTheOldLogWhenItsNameCannotBeOpenedAgain) {
    std::string folder = scratch.Path("logs");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::string inFolder = folder + "/receiver.log";
    ReceiverProcess process;
    // ServeArgs is not used here because it would name the fixture's log, not the one inside the
    // folder that is moved.
    ASSERT_TRUE(process.Start({"--listen", "127.0.0.1:0", "--db", db, "--log", inFolder}));
    std::string moved = scratch.Path("logs-moved");
    // The folder is moved, not the file alone: with only the file gone, opening the name would
    // create a new log, as in the test above. With its folder gone, the open fails.
    ASSERT_EQ(0, std::rename(folder.c_str(), moved.c_str()));  // the name now leads nowhere

    process.Signal(SIGHUP);
    std::string old = moved + "/receiver.log";
    // The complaint itself must arrive in the old file, which shows that the receiver still holds
    // it open after the failed attempt.
    EXPECT_TRUE(WaitForText(old, "cannot reopen the log " + inFolder));
    ASSERT_EQ("ACK 1", DeliverRecord(process.Port(), "DMO", SampleRecord()));
    EXPECT_TRUE(WaitForText(old, "DMO stored receipt 1\n")) << "the log stopped after a failed reopen";
    EXPECT_EQ(0, process.Stop(SIGTERM));
}

// SIGTERM meets three sessions in different states: one halfway through a record, one logged on
// but idle, one that has sent nothing. Only the first may use the grace; the other two must close
// at once.
TEST_F(ReceiverService, TermLetsARecordOnItsWayFinishAndClosesIdleSessions) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs({"--stop-grace", "4", "--metrics", "127.0.0.1:0"})));
    std::string metricsLine = process.NextLine();
    const std::string prefix = "metrics on http://127.0.0.1:";
    ASSERT_EQ(0u, metricsLine.find(prefix)) << metricsLine;
    // atoi stops at the first character that is not a digit, so "40123/metrics" after the prefix
    // gives port 40123.
    httplib::Client http("127.0.0.1",
                         static_cast<unsigned short>(std::atoi(metricsLine.c_str() + prefix.size())));
    TfrpClient midRecord;
    TfrpClient loggedOn;
    TfrpClient silent;
    ASSERT_TRUE(midRecord.Connect(process.Port()));
    ASSERT_TRUE(loggedOn.Connect(process.Port()));
    ASSERT_TRUE(silent.Connect(process.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", midRecord.LogOn("DMO"));
    ASSERT_EQ("OK 1 tallyform-receiver", loggedOn.LogOn("DMO"));
    std::string message = RecordMessage(SampleRecord("-on-its-way"));
    size_t half = message.size() / 2;
    ASSERT_TRUE(midRecord.Send(message.substr(0, half)));
    // Without this pause SIGTERM could overtake the first half, and the session would be closed as
    // an idle one.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first half is in

    process.Signal(SIGTERM);
    // The wait of 2 seconds is shorter than the grace of 4, so a session closed only when the
    // grace ran out would fail here.
    EXPECT_TRUE(loggedOn.WaitClosed(2000)) << "an idle session was kept open";
    EXPECT_TRUE(silent.WaitClosed(2000)) << "a session before its log-on was kept open";
    TfrpClient late;
    // Either outcome will do: the connection is refused, or the system completes it and the
    // receiver closes it without serving.
    EXPECT_TRUE(!late.Connect(process.Port()) || late.WaitClosed(1000))
        << "a new session was taken while stopping";
    auto health = http.Get("/healthz");  // while the record is still on its way
    ASSERT_TRUE(health);
    EXPECT_EQ(503, health->status);
    EXPECT_EQ("stopping\n", health->body);

    // This must go out before the 4 seconds of grace are over; slower checks above would need a
    // longer --stop-grace.
    ASSERT_TRUE(midRecord.Send(message.substr(half)));
    EXPECT_EQ("ACK 1", midRecord.ReadLine(3000));
    // No BYE was sent: the receiver itself ends the session once the record is answered.
    EXPECT_TRUE(midRecord.WaitClosed(3000));
    EXPECT_EQ(0, process.Stop(SIGTERM, 8000));

    CommandResult list = RunReceiverProgram({"list", "--db", db});
    EXPECT_TRUE(Contains(list.out, "Lindqvist-on-its-way")) << list.out;
    EXPECT_TRUE(Contains(list.out, "1 registration\n")) << list.out;
    std::string text = ReadWholeFile(log);
    EXPECT_TRUE(Contains(text, "DMO stored receipt 1\n")) << text;
    // Written for the session that was logged on and idle; the product DMO in the line tells it
    // from the silent one, which never named a product.
    EXPECT_TRUE(Contains(text, "DMO receiver stopping without a record\n")) << text;
    EXPECT_TRUE(Contains(text, " stopped\n")) << text;
}

TEST_F(ReceiverService, TermClosesARecordNotFinishedWithinTheGraceAndStoresNothingOfIt) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs({"--stop-grace", "0.5"})));
    TfrpClient stuck;
    ASSERT_TRUE(stuck.Connect(process.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", stuck.LogOn("DMO"));
    std::string message = RecordMessage(SampleRecord("-stuck"));
    // The last 10 bytes never come, so the record cannot be completed and only the end of the
    // grace can release the receiver.
    ASSERT_TRUE(stuck.Send(message.substr(0, message.size() - 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    Clock::time_point asked = Clock::now();
    EXPECT_EQ(0, process.Stop(SIGTERM, 5000));
    long took = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count());
    // The grace is 500 ms; 400 leaves some slack for the clock. The upper bound of 3000 stays
    // below the --timeout of 5 seconds, so the grace and not the session timeout must have ended
    // the wait.
    EXPECT_GE(took, 400) << "the grace was not given";
    EXPECT_LT(took, 3000);
    EXPECT_TRUE(stuck.WaitClosed(1000));

    CommandResult list = RunReceiverProgram({"list", "--db", db});
    EXPECT_TRUE(Contains(list.out, "0 registrations\n")) << list.out;
    EXPECT_TRUE(Contains(ReadWholeFile(log), "DMO receiver stopping after ")) << ReadWholeFile(log);
}

// A datagram socket standing in for the service manager's.
class NotifySocket {
public:
    // socketName: a path, or "@name" for an abstract socket.
    explicit NotifySocket(const std::string& socketName) : name(socketName) {
        // Datagrams keep their boundaries, so each recv gives one whole notification. SOCK_CLOEXEC
        // keeps programs started by the test from inheriting this end.
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a;
        std::memset(&a, 0, sizeof a);
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, socketName.data(), socketName.size());
        if (socketName[0] == '@') {
            // An abstract address starts with a zero byte, for which '@' is the written form. It
            // has no file in the file system.
            a.sun_path[0] = '\0';
        }
        // In an abstract address each byte within the length belongs to the name, trailing zeros
        // too. The length therefore stops at the last character: "@ab" counts 3 bytes of sun_path.
        socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketName.size());
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), size) == 0;
        // A child process gets its environment when it starts, so the NotifySocket must exist
        // before process.Start.
        setenv("NOTIFY_SOCKET", socketName.c_str(), 1);
    }
    // Taking the variable back keeps receivers started by later tests from reporting to a socket
    // that is gone.
    ~NotifySocket() {
        unsetenv("NOTIFY_SOCKET");
        ::close(fd);
    }
    bool Bound() const { return bound; }
    // The next datagram; empty when none comes within timeoutMs.
    std::string Next(int timeoutMs = 5000) {
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
        timeval t = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        char buffer[512];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A timeout makes recv return -1, which ends up as the empty string.
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

private:
    std::string name;
    int fd = -1;
    bool bound = false;
};

TEST_F(ReceiverService, TellsTheServiceManagerWhenReadyAndWhenStopping) {
    // Abstract names are shared by the whole system rather than kept in the scratch folder, so the
    // process id keeps test runs apart.
    std::string abstractName = "@tallyform-notify-test-" + std::to_string(getpid());
    // Both rounds use the same database, so the second delivers a record that is already stored.
    // That is why the receipt is only checked not to be 0.
    for (const std::string& name : {scratch.Path("notify"), abstractName}) {
        SCOPED_TRACE(name);
        NotifySocket manager(name);
        ASSERT_TRUE(manager.Bound());
        ReceiverProcess process;
        ASSERT_TRUE(process.Start(ServeArgs()));
        std::string ready = manager.Next();
        EXPECT_EQ(0u, ready.find("READY=1\n")) << ready;
        EXPECT_TRUE(Contains(ready, "STATUS=listening on 127.0.0.1:" + std::to_string(process.Port())))
            << ready;
        // Ready means serving: a sender is answered at once.
        EXPECT_NE(0u, ReceiptOf(DeliverRecord(process.Port(), "DMO", SampleRecord())));
        process.Signal(SIGTERM);
        EXPECT_EQ("STOPPING=1", manager.Next());
        EXPECT_EQ(0, process.Stop(SIGTERM));
    }
}

// The value of one sample line ("name{labels} value") of a metrics page;
// -1 when the series is not there.
double SampleValue(const std::string& page, const std::string& series) {
    // The line break before and the space after make the whole series name match, not a part of a
    // longer one. The page must therefore begin with a line break, or its first line would be
    // missed.
    size_t at = page.find("\n" + series + " ");
    if (at == std::string::npos) {
        return -1;
    }
    // Steps over the line break, the series and the space. With "\ntallyform_sessions_open 1" at
    // is 0, the name has 23 characters, and the value starts at 25.
    return std::atof(page.c_str() + at + 1 + series.size() + 1);
}

TEST_F(ReceiverService, MetricsPageCountsSessionsRecordsAndErrorsWithoutALogin) {
    ReceiverProcess process;
    ASSERT_TRUE(process.Start(ServeArgs({"--metrics", "127.0.0.1:0"})));
    std::string line = process.NextLine();
    const std::string prefix = "metrics on http://127.0.0.1:";
    ASSERT_EQ(0u, line.find(prefix)) << line;
    unsigned short port = static_cast<unsigned short>(std::atoi(line.c_str() + prefix.size()));
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(5, 0);

    auto health = http.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(200, health->status);
    EXPECT_EQ("ok\n", health->body);
    auto missing = http.Get("/registrations");
    ASSERT_TRUE(missing);
    EXPECT_EQ(404, missing->status);

    std::string record = SampleRecord("-counted");
    ASSERT_EQ("ACK 1", DeliverRecord(process.Port(), "DMO", record));
    ASSERT_EQ("ACK 1", DeliverRecord(process.Port(), "DMO", record));  // a duplicate
    {
        TfrpClient spoiled;  // a bad checksum, then the record again
        ASSERT_TRUE(spoiled.Connect(process.Port()));
        ASSERT_EQ("OK 1 tallyform-receiver", spoiled.LogOn("DMO"));
        // ERR 411 leaves the session open, so the good record can follow on the same connection.
        // This one session adds an error, a stored record and a "bye".
        ASSERT_EQ(0u, spoiled.SendRecordWithCrc(SampleRecord("-resent"), 1).find("ERR 411"));
        ASSERT_EQ("ACK 2", spoiled.SendRecord(SampleRecord("-resent")));
        ASSERT_EQ("BYE", spoiled.Bye());
    }
    ASSERT_EQ(0u, DeliverRecord(process.Port(), "", record).find("ERR 400"));
    // Kept open on purpose while the page is read: it is the one session the gauge must show.
    TfrpClient open;
    ASSERT_TRUE(open.Connect(process.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", open.LogOn("DMO"));

    // The other sessions close after their last answer; wait for the gauge to settle.
    std::string page;
    auto end = Clock::now() + std::chrono::seconds(5);
    do {
        auto metrics = http.Get("/metrics");
        ASSERT_TRUE(metrics);
        EXPECT_EQ(200, metrics->status);
        EXPECT_EQ("text/plain; version=0.0.4; charset=utf-8", metrics->get_header_value("Content-Type"));
        // The added line break lets SampleValue find a series on the very first line.
        page = "\n" + metrics->body;
    } while (SampleValue(page, "tallyform_sessions_open") != 1 && Clock::now() < end &&
             (std::this_thread::sleep_for(std::chrono::milliseconds(50)), true));

    // Stored are "-counted" and "-resent"; the second "-counted" is the duplicate. The three "bye"
    // sessions are the two good deliveries and the spoiled one, while the log-on without a product
    // is "refused". Series expected at 0 must still be on the page, since a missing one reads as
    // -1.
    struct {
        const char* series;
        double value;
    } expected[] = {
        {"tallyform_sessions_open", 1},
        {"tallyform_records_total{result=\"stored\"}", 2},
        {"tallyform_records_total{result=\"duplicate\"}", 1},
        {"tallyform_records_total{result=\"failed\"}", 0},
        {"tallyform_errors_total{code=\"411\"}", 1},
        {"tallyform_errors_total{code=\"400\"}", 1},
        {"tallyform_errors_total{code=\"451\"}", 0},
        {"tallyform_sessions_total{outcome=\"bye\"}", 3},
        {"tallyform_sessions_total{outcome=\"refused\"}", 1},
        {"tallyform_commit_duration_seconds_count", 2},
        {"tallyform_commit_batch_records_bucket{le=\"1\"}", 2},
        {"tallyform_commit_batch_records_sum", 2},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.value, SampleValue(page, e.series)) << e.series << "\n" << page;
    }
    process.Signal(SIGTERM);
    EXPECT_TRUE(open.WaitClosed(3000));
    EXPECT_EQ(0, process.Stop(SIGTERM));
}

TEST_F(ReceiverService, RefusesToStartWhenTheMetricsAddressIsTaken) {
    ReceiverProcess first;
    ASSERT_TRUE(first.Start(ServeArgs({"--metrics", "127.0.0.1:0"})));
    std::string line = first.NextLine();
    std::string taken = line.substr(line.find("127.0.0.1:"), line.find("/metrics") - line.find("127.0.0.1:"));
    // The second receiver has its own database and a free port for sessions, so the metrics
    // address is the only thing the two compete for.
    CommandResult second = RunReceiverProgram(
        {"serve", "--listen", "127.0.0.1:0", "--db", scratch.Path("second.db"), "--metrics", taken});
    EXPECT_EQ(1, second.status);
    EXPECT_TRUE(Contains(second.err, "the metrics page cannot listen on " + taken)) << second.err;
    EXPECT_EQ(0, first.Stop(SIGTERM));
}

}  // namespace
