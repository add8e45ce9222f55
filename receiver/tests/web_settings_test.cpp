// The HTTP(S) settings: listener addresses (a port alone is loopback),
// the TLS files, the trusted proxies, and what they need of each other.
#include <gtest/gtest.h>

#include <string>

#include "settings.h"
#include "web_settings.h"

namespace {

// Runs a table of name and value pairs through ApplySetting and compares both the verdict and the
// reason text, so a new accepted or refused form needs only another row.
TEST(WebSettings, ReadsEachSettingOrSaysWhatIsWrong) {
    struct Case {
        const char* name;
        const char* value;
        bool ok;
        const char* error;  // a word of the reason when refused
    };
    const Case cases[] = {
        {"https", "0.0.0.0:443", true, ""},
        {"http", "8080", true, ""},
        {"http", "[::1]:8080", true, ""},
        {"http", "off", true, ""},
        {"console-https", "127.0.0.1:0", true, ""},
        {"https", "443x", false, "https"},
        {"https", "::1:443", false, "brackets"},
        {"tls-cert", "", false, "file"},
        {"tls-key", "/etc/tallyform/key.pem", true, ""},
        {"trusted-proxy", "127.0.0.1", true, ""},
        {"trusted-proxy", "::1", true, ""},
        {"trusted-proxy", "proxy.example.com", false, "IP address"},
        {"trusted-proxy", "10.0.0.0/8", false, "IP address"},
    };
    for (const Case& c : cases) {
        // Fresh settings for each row keep an accepted value, such as the first trusted-proxy,
        // from carrying over into the next.
        ReceiverSettings settings;
        std::string error;
        EXPECT_EQ(ApplySetting(&settings, c.name, c.value, &error), c.ok) << c.name << " " << c.value;
        // An accepted row has an empty word, which find locates at position 0 in whatever error
        // holds, so this check only bites on refused rows.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << " " << c.value << ": " << error;
    }
}

TEST(WebSettings, ListenersDefaultToLoopbackAndProxiesAddUp) {
    ReceiverSettings s;
    std::string error;
    EXPECT_FALSE(s.web.https.enabled || s.web.http.enabled || s.web.consoleHttps.enabled);
    ASSERT_TRUE(ApplySetting(&s, "http", "8080", &error)) << error;
    EXPECT_TRUE(s.web.http.enabled);
    EXPECT_EQ(s.web.http.host, "127.0.0.1");
    EXPECT_EQ(s.web.http.port, 8080);
    ASSERT_TRUE(ApplySetting(&s, "trusted-proxy", "127.0.0.1", &error));
    ASSERT_TRUE(ApplySetting(&s, "trusted-proxy", "::1", &error));
    // The second trusted-proxy is appended after the first, not put in its place, and the order
    // given is kept.
    EXPECT_EQ(s.web.trustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    // Turns off the listener that 8080 enabled above, so a later value overrides an earlier one.
    ASSERT_TRUE(ApplySetting(&s, "http", "off", &error));
    EXPECT_FALSE(s.web.http.enabled);
}

TEST(WebSettings, ATlsListenerNeedsBothFiles) {
    ReceiverSettings s;
    std::string error;
    // With no listener enabled, the absence of both TLS files is accepted.
    EXPECT_TRUE(CheckWebSettings(s.web, &error));
    ASSERT_TRUE(ApplySetting(&s, "console-https", "127.0.0.1:0", &error));
    EXPECT_FALSE(CheckWebSettings(s.web, &error));
    EXPECT_NE(error.find("--tls-key"), std::string::npos) << error;
    // The certificate alone must still be refused; only adding the key below turns the result to
    // true.
    ASSERT_TRUE(ApplySetting(&s, "tls-cert", "c.pem", &error));
    EXPECT_FALSE(CheckWebSettings(s.web, &error));
    ASSERT_TRUE(ApplySetting(&s, "tls-key", "k.pem", &error));
    EXPECT_TRUE(CheckWebSettings(s.web, &error)) << error;
}

}  // namespace
