// The receiver's settings: defaults, listen addresses, the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "option_table.h"
#include "scratch.h"
#include "settings.h"

namespace {

// A fresh ReceiverSettings must be usable with no settings file. The empty product list is a value
// of its own here, not a missing one.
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

// Port 0 and port 65535 are the two ends of the accepted range, and 65536 is refused rather than
// wrapped round to 0. An IPv6 host needs square brackets, which are stripped: "[::1]:7531" gives
// "::1" and 7531. Without them "::1:7531" is refused, since the last colon could belong to the
// address.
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
        // Host starts with a marker value, so a refused address that still wrote to the output
        // would show up below.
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

    const char* bad[][2] = {{"products", "TWO WORDS"},
                            {"products", "SIXTEEN-CHARS-ID"},
                            {"timeout", "0"},
                            {"timeout", "-1"},
                            {"timeout", "soon"},
                            {"timeout", "1e3"},
                            {"max-sessions", "0"},
                            {"threads", "65"},
                            {"database", ""},
                            {"colour", "blue"},
                            {"listen", "0.0.0.0"},
                            {"logon-timeout", "0"},
                            {"per-address-sessions", "-1"},
                            {"per-address-sessions", "many"},
                            {"checksum-retries", "101"},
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
    // Lines ahead of the first section header count as the receiver's. The sample mixes CR LF with
    // LF, indents a line and pads a value with blanks. The bad listen value under [web] must be
    // passed over, and a second [receiver] header must resume reading, which the timeout of 5
    // seconds proves.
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
        // Only part of the message is compared, which leaves free what stands before the line
        // number.
        EXPECT_NE(std::string::npos, error.find(c.expect)) << error;
    }
    ReceiverSettings s;
    std::string error;
    EXPECT_FALSE(LoadSettingsFile(&s, scratch.Path("missing.ini"), &error));
}

TEST(ReceiverSettings, TakesTheServiceSettings) {
    struct {
        const char* name;
        const char* value;
        bool ok;
        long graceMs;
        bool metrics;
        const char* metricsHost;
        unsigned short metricsPort;
    } cases[] = {
        {"stop-grace", "2.5", true, 2500, false, "127.0.0.1", 0},
        {"stop-grace", "0", false, 5000, false, "127.0.0.1", 0},
        {"stop-grace", "later", false, 5000, false, "127.0.0.1", 0},
        {"metrics", "9464", true, 5000, true, "127.0.0.1", 9464},  // a port alone: loopback
        {"metrics", "0.0.0.0:9464", true, 5000, true, "0.0.0.0", 9464},
        {"metrics", "[::1]:9100", true, 5000, true, "::1", 9100},
        {"metrics", "off", true, 5000, false, "127.0.0.1", 0},
        {"metrics", "70000", false, 5000, false, "127.0.0.1", 0},
        {"metrics", "localhost", false, 5000, false, "127.0.0.1", 0},
    };
    for (const auto& c : cases) {
        ReceiverSettings s;
        std::string error;
        EXPECT_EQ(c.ok, ApplySetting(&s, c.name, c.value, &error)) << c.name << " = " << c.value;
        EXPECT_EQ(c.ok, error.empty()) << error;
        EXPECT_EQ(c.graceMs, s.stopGraceMs) << c.value;
        EXPECT_EQ(c.metrics, s.metricsEnabled) << c.value;
        EXPECT_EQ(c.metricsHost, s.metricsHost) << c.value;
        EXPECT_EQ(c.metricsPort, s.metricsPort) << c.value;
    }
}

TEST(SettingsFile, TakesACommentAfterAValue) {
    Scratch scratch;
    std::string path = scratch.Path("receiver.conf");
    WriteWholeFile(path,
                   "timeout = 20      # seconds\n"
                   "log = /var/log/tallyform/receiver.log\t; appended\n"
                   "database = regs#2.db\n"  // no space before '#': part of the name
                   "products = DMO # , ABC\n");
    ReceiverSettings s;
    std::string error;
    ASSERT_TRUE(LoadSettingsFile(&s, path, &error)) << error;
    EXPECT_EQ(20000, s.timeoutMs);
    EXPECT_EQ("/var/log/tallyform/receiver.log", s.logFile);
    EXPECT_EQ("regs#2.db", s.database);
    EXPECT_EQ((std::vector<std::string>{"DMO"}), s.products);
}

TEST(SettingsFile, CommandLineOnlyOptionsAreNotSettings) {
    for (const char* name : {"config", "out", "receipt", "answer"}) {
        ReceiverSettings s;
        std::string error;
        EXPECT_FALSE(ApplySetting(&s, name, "x", &error)) << name;
        EXPECT_EQ(std::string("unknown setting: ") + name, error);
    }
}

// The packaged settings file, the manual page and the maker's documentation.
std::string Shipped(const std::string& relative) {
    return ReadWholeFile(std::string(TALLYFORM_TOP) + "/" + relative);
}

TEST(ShippedSettingsFile, LoadsAsShippedAndWithEveryExampleTakenIn) {
    Scratch scratch;
    std::string text = Shipped("receiver/packaging/receiver.conf");
    ASSERT_FALSE(text.empty());
    std::string path = scratch.Path("receiver.conf");
    WriteWholeFile(path, text);
    ReceiverSettings s;
    std::string error;
    ASSERT_TRUE(LoadSettingsFile(&s, path, &error)) << error;
    EXPECT_EQ("127.0.0.1", s.listenHost) << "the service must listen on loopback until told otherwise";
    EXPECT_EQ(7531, s.listenPort);
    EXPECT_EQ("/var/lib/tallyform/registrations.db", s.database);
    EXPECT_EQ("/var/log/tallyform/receiver.log", s.logFile);
    EXPECT_FALSE(s.metricsEnabled);
    EXPECT_FALSE(s.consoleEnabled);

    // Each commented example "#name = value" is a valid line once taken in.
    std::string examples = std::regex_replace(text, std::regex("(^|\n)#([a-z-]+ = )"), "$1$2");
    ASSERT_NE(text, examples);
    WriteWholeFile(path, examples);
    ReceiverSettings all;
    ASSERT_TRUE(LoadSettingsFile(&all, path, &error)) << error << "\n" << examples;
    EXPECT_TRUE(all.metricsEnabled);
    EXPECT_TRUE(all.consoleEnabled);
    EXPECT_FALSE(all.products.empty());
}

TEST(ShippedSettingsFile, EveryOptionIsInTheHelpTheManualTheSettingsFileAndTheDocumentation) {
    std::string conf = Shipped("receiver/packaging/receiver.conf");
    std::string manual = Shipped("receiver/packaging/tallyform-receiver.1");
    std::string guide = Shipped("docs/receiver.md");
    std::string help = UsageText();
    for (size_t i = 0; i < OPTION_COUNT; ++i) {
        const OptionInfo& o = OptionTable[i];
        std::string option = std::string("--") + o.option;
        std::string roff = std::regex_replace(option, std::regex("-"), "\\-");
        EXPECT_NE(std::string::npos, help.find(option + " ")) << option << " missing in --help";
        EXPECT_NE(std::string::npos, manual.find(roff)) << option << " missing in the manual page";
        EXPECT_NE(std::string::npos, guide.find(option)) << option << " missing in docs/receiver.md";
        if (o.key != nullptr) {
            std::string key = o.key;
            EXPECT_TRUE(std::regex_search(conf, std::regex("(^|\n)#?" + key + " = ")))
                << key << " missing in receiver.conf";
            EXPECT_NE(std::string::npos, manual.find("[" + key + "]"))
                << key << " missing in the manual page";
            std::string dummy;
            ReceiverSettings s;
            EXPECT_NE("unknown setting: " + key, (ApplySetting(&s, key, "", &dummy), dummy)) << key;
        }
    }
}

}  // namespace
