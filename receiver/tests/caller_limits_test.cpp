// What counts as one caller, and the log's allowance per caller.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "event_log.h"
#include "log_limiter.h"
#include "peer_address.h"
#include "scratch.h"

namespace {

// Checks how an address becomes a caller's key, how the log limiter spends, regains and shares
// allowances, and how the event log applies them to a batch of lines. The limiter tests pass the
// time in as milliseconds, so nothing waits for a clock.
TEST(CallerKey, CountsAnIpv4AddressAloneAndAnIpv6NetworkPer64) {
    struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"127.0.0.2", "127.0.0.2"},
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key, CallerKey(asio::ip::make_address(c.address))) << c.address;
    }
}

TEST(LogLimiter, AllowsABurstThenCountsWhatItSuppressesAndReportsIt) {
    LogLimits limits;
    limits.burst = 3;
    limits.perSecond = 2;
    LogLimiter limiter(limits);
    std::string report;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.Allow("a", 0, &report));
    }
    // After 100 ms at 2 lines a second only a fifth of a line has been regained, so all five are
    // refused and counted.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(limiter.Allow("a", 100, &report));
    }
    EXPECT_TRUE(limiter.Allow("b", 100, &report)) << "another caller has its own allowance";
    EXPECT_EQ("", report);
    // Half a second later the allowance has grown by one line: the first
    // allowed line brings the count with it.
    EXPECT_TRUE(limiter.Allow("a", 600, &report));
    EXPECT_EQ("a: 5 log lines suppressed", report);
    // By 600 ms 1.2 lines had been regained and one was just spent, so this is refused. The count
    // began again after the report, which is why the next one says 1.
    EXPECT_FALSE(limiter.Allow("a", 600, &report));
    std::vector<std::string> reports = limiter.TakeReports(700);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("a: 1 log line suppressed", reports[0]);
    EXPECT_TRUE(limiter.TakeReports(800).empty()) << "reported once";
}

TEST(LogLimiter, CallersBeyondTheTrackedOnesShareOneAllowance) {
    LogLimits limits;
    limits.burst = 2;
    // Nothing is regained here. With two callers tracked, "c" and "d" use up the shared allowance
    // of two and "e" is refused under the name of the others.
    limits.perSecond = 0;
    limits.maxCallers = 2;
    LogLimiter limiter(limits);
    std::string report;
    EXPECT_TRUE(limiter.Allow("a", 0, &report));
    EXPECT_TRUE(limiter.Allow("b", 0, &report));
    EXPECT_TRUE(limiter.Allow("c", 0, &report));
    EXPECT_TRUE(limiter.Allow("d", 0, &report));
    EXPECT_FALSE(limiter.Allow("e", 0, &report));
    EXPECT_EQ(std::vector<std::string>{"other callers: 1 log line suppressed"}, limiter.TakeReports(0));
}

TEST(EventLog, WritesABatchWholeAndLimitsOnlyTheLimitedLines) {
    Scratch scratch;
    std::string path = scratch.Path("log");
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    {
        // The log lives in its own block so that it is destroyed while the file is still open.
        LogLimits limits;
        limits.burst = 1;
        limits.perSecond = 0;
        EventLog log(file, limits);
        // The last member marks a line as limited. With a burst of one the second refusal is
        // dropped, while the stored lines pass though the allowance is spent.
        std::vector<LogLine> lines = {{"x", "x refused 1", true},
                                      {"x", "x refused 2", true},
                                      {"x", "x stored 1", false},
                                      {"x", "x stored 2", false}};
        log.WriteLines(lines);
        log.ReportSuppressed();
    }
    std::fclose(file);
    std::string text = ReadWholeFile(path);
    // The leading "Z " and the newline show that text stands in front of the message and that the
    // line is complete.
    EXPECT_NE(std::string::npos, text.find("Z x refused 1\n"));
    EXPECT_EQ(std::string::npos, text.find("x refused 2"));
    EXPECT_NE(std::string::npos, text.find("Z x stored 1\n"));
    EXPECT_NE(std::string::npos, text.find("Z x stored 2\n"));
    EXPECT_NE(std::string::npos, text.find("Z x: 1 log line suppressed\n"));
}

}  // namespace
