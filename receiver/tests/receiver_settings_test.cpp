// The receiver's settings: defaults, listen addresses, the settings file.
#include <gtest/gtest.h>

#include <string>

#include "scratch.h"
#include "settings.h"

namespace {

TEST(ReceiverSettings, DefaultsListenOnLoopbackOnly) {
    ReceiverSettings s;
    EXPECT_EQ("127.0.0.1", s.listenHost);
    EXPECT_EQ(7531, s.listenPort);
    EXPECT_EQ(20000, s.timeoutMs);
    EXPECT_TRUE(s.products.empty());
}

TEST(ReceiverSettings, DefaultsAreFairToEverySender) {
    ReceiverSettings s;
    EXPECT_EQ(8, s.perAddressSessions);
    EXPECT_EQ(5000, s.logonTimeoutMs);
    EXPECT_EQ(3, s.checksumRetries);
    EXPECT_GE(s.maxSessions, 1000);
}

TEST(ListenAddress, TakesHostAndPort) {
    struct {
        const char* text;
        bool ok;
        const char* host;
        unsigned short port;
    } cases[] = {
        {"127.0.0.1:7531", true, "127.0.0.1", 7531},
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {"192.168.1.20:65535", true, "192.168.1.20", 65535},
        {"[::1]:7531", true, "::1", 7531},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1", false, "", 0},
        {":7531", false, "", 0},
        {"::1:7531", false, "", 0},
        {"127.0.0.1:75x1", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host = "unchanged";
        unsigned short port = 1;
        std::string error;
        EXPECT_EQ(c.ok, ParseListenAddress(c.text, &host, &port, &error)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.host, host) << c.text;
            EXPECT_EQ(c.port, port) << c.text;
        } else {
            EXPECT_EQ("unchanged", host) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

TEST(ReceiverSettings, AppliesEachSettingAndRefusesBadValues) {
    ReceiverSettings s;
    std::string error;
    EXPECT_TRUE(ApplySetting(&s, "products", "DMO, ABC,,XY1", &error));
    EXPECT_EQ((std::vector<std::string>{"DMO", "ABC", "XY1"}), s.products);
    EXPECT_TRUE(ApplySetting(&s, "products", "", &error));
    EXPECT_TRUE(s.products.empty());
    EXPECT_TRUE(ApplySetting(&s, "timeout", "0.5", &error));
    EXPECT_EQ(500, s.timeoutMs);
    EXPECT_TRUE(ApplySetting(&s, "session-limit", "90", &error));
    EXPECT_EQ(90000, s.sessionLimitMs);
    EXPECT_TRUE(ApplySetting(&s, "max-sessions", "50", &error));
    EXPECT_EQ(50, s.maxSessions);
    EXPECT_TRUE(ApplySetting(&s, "threads", "4", &error));
    EXPECT_TRUE(ApplySetting(&s, "logon-timeout", "2.5", &error));
    EXPECT_EQ(2500, s.logonTimeoutMs);
    EXPECT_TRUE(ApplySetting(&s, "per-address-sessions", "0", &error));
    EXPECT_EQ(0, s.perAddressSessions);
    EXPECT_TRUE(ApplySetting(&s, "checksum-retries", "0", &error));
    EXPECT_EQ(0, s.checksumRetries);
    EXPECT_TRUE(ApplySetting(&s, "max-sessions", "20000", &error));
    EXPECT_EQ(20000, s.maxSessions);
    EXPECT_TRUE(ApplySetting(&s, "database", "/var/lib/x.db", &error));
    EXPECT_EQ("/var/lib/x.db", s.database);

    const char* bad[][2] = {{"products", "TWO WORDS"}, {"products", "SIXTEEN-CHARS-ID"},
                            {"timeout", "0"}, {"timeout", "-1"}, {"timeout", "soon"},
                            {"timeout", "1e3"}, {"max-sessions", "0"}, {"threads", "65"},
                            {"database", ""}, {"colour", "blue"}, {"listen", "0.0.0.0"},
                            {"logon-timeout", "0"}, {"per-address-sessions", "-1"},
                            {"per-address-sessions", "many"}, {"checksum-retries", "101"},
                            {"max-sessions", "100001"}};
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(ApplySetting(&s, b[0], b[1], &error)) << b[0] << "=" << b[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(SettingsFile, ReadsTheReceiverSection) {
    Scratch scratch;
    std::string path = scratch.Path("receiver.ini");
    WriteWholeFile(path,
                   "# the maker's receiver\r\n"
                   "listen = 127.0.0.1:7600\r\n"
                   "\n"
                   "[receiver]\n"
                   "  database=  regs.db  \n"
                   "; allowed products\n"
                   "products = DMO,ABC\n"
                   "[web]\n"
                   "listen = nonsense that another program reads\n"
                   "[receiver]\n"
                   "timeout = 5\n");
    ReceiverSettings s;
    std::string error;
    ASSERT_TRUE(LoadSettingsFile(&s, path, &error)) << error;
    EXPECT_EQ(7600, s.listenPort);
    EXPECT_EQ("regs.db", s.database);
    EXPECT_EQ((std::vector<std::string>{"DMO", "ABC"}), s.products);
    EXPECT_EQ(5000, s.timeoutMs);
}

TEST(SettingsFile, NamesTheLineAtFault) {
    Scratch scratch;
    std::string path = scratch.Path("receiver.ini");
    struct {
        const char* text;
        const char* expect;
    } cases[] = {
        {"listen = 127.0.0.1:7531\nport = 7\n", ":2: unknown setting: port"},
        {"timeout = 5\ntimeout five\n", ":2: expected name = value"},
        {"[receiver\n", ":1: a section header ends in ']'"},
        {"\n\nthreads = 0\n", ":3: threads must be"},
    };
    for (const auto& c : cases) {
        WriteWholeFile(path, c.text);
        ReceiverSettings s;
        std::string error;
        EXPECT_FALSE(LoadSettingsFile(&s, path, &error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.expect)) << error;
    }
    ReceiverSettings s;
    std::string error;
    EXPECT_FALSE(LoadSettingsFile(&s, scratch.Path("missing.ini"), &error));
}

}  // namespace
