// The console's pieces on their own: escaping, the failed-login limit,
// sessions, the password hash, the form decoder and the survey's labels.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "console_auth.h"
#include "html_text.h"
#include "login_limiter.h"
#include "sample_record.h"
#include "scratch.h"
#include "survey_shares_text.h"
#include "url_form_text.h"

namespace {

TEST(HtmlEscape, TurnsEveryMarkupCharacterIntoAnEntity) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
        {"O'Brien", "O&#39;Brien"},
        {"&lt;", "&amp;lt;"},   // an entity already written is shown, not decoded
        {"Zoë Ångström", "Zoë Ångström"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEscape(c.in), c.out) << c.in;
    }
}

TEST(LoginLimiter, LocksAnAddressForLongerAtEachFailureAfterTheFreeOnes) {
    LoginLimits limits;   // 3 free, then 2 s, doubling, at most 15 min
    limits.firstLockMs = 2000;
    limits.longestLockMs = 15 * 60 * 1000;
    LoginLimiter limiter(limits);
    int64_t now = 1000000;
    int64_t wait = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(limiter.MayTry("10.0.0.1", now, &wait)) << "free failure " << i;
        limiter.Failed("10.0.0.1", now);
    }
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now, &wait));   // three failures cost nothing yet
    limiter.Failed("10.0.0.1", now);                        // the fourth locks for 2 s
    EXPECT_FALSE(limiter.MayTry("10.0.0.1", now + 1999, &wait));
    EXPECT_EQ(wait, 1);
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now + 2000, &wait));
    // Another address is not held up by this one.
    EXPECT_TRUE(limiter.MayTry("10.0.0.2", now + 1, &wait));

    now += 2000;
    limiter.Failed("10.0.0.1", now);   // fifth: 4 s
    EXPECT_FALSE(limiter.MayTry("10.0.0.1", now + 3999, &wait));
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now + 4000, &wait));
    for (int i = 0; i < 30; ++i) {
        now += 1000;
        limiter.Failed("10.0.0.1", now);
    }
    EXPECT_FALSE(limiter.MayTry("10.0.0.1", now + limits.longestLockMs - 1, &wait));
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now + limits.longestLockMs, &wait));   // the ceiling holds
}

TEST(LoginLimiter, ARightPasswordOrAnHourOfQuietForgetsTheFailures) {
    LoginLimiter limiter;
    int64_t now = 5000;
    int64_t wait = 0;
    for (int i = 0; i < 4; ++i) {
        limiter.Failed("a", now);
    }
    EXPECT_FALSE(limiter.MayTry("a", now, &wait));
    limiter.Succeeded("a");
    EXPECT_TRUE(limiter.MayTry("a", now, &wait));
    limiter.Failed("a", now);   // counts from one again: free
    EXPECT_TRUE(limiter.MayTry("a", now, &wait));

    for (int i = 0; i < 3; ++i) {
        limiter.Failed("b", now);
    }
    now += 60 * 60 * 1000;
    limiter.Failed("b", now);   // the old three are forgotten: this one is free
    EXPECT_TRUE(limiter.MayTry("b", now, &wait));
}

TEST(LoginLimiter, KeepsItsTableBounded) {
    LoginLimits limits;
    limits.maxAddresses = 8;
    LoginLimiter limiter(limits);
    int64_t wait = 0;
    for (int i = 0; i < 4; ++i) {
        limiter.Failed("victim", 100);
    }
    ASSERT_FALSE(limiter.MayTry("victim", 100, &wait));
    for (int i = 0; i < 100; ++i) {
        limiter.Failed("other-" + std::to_string(i), 200 + i);
    }
    // The table made room by forgetting the stalest entries, the victim's among them.
    EXPECT_TRUE(limiter.MayTry("victim", 150, &wait));
}

TEST(SessionTable, TokensAreRandomAndEndByLogoutIdlenessOrAge) {
    SessionLimits limits;
    limits.idleMs = 1000;
    limits.longestMs = 5000;
    SessionTable table(limits);
    std::set<std::string> tokens;
    for (int i = 0; i < 20; ++i) {
        std::string t = table.Create(0);
        ASSERT_EQ(t.size(), 64u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(t);
    }
    EXPECT_EQ(tokens.size(), 20u);

    std::string a = table.Create(0);
    EXPECT_TRUE(table.Touch(a, 900));
    EXPECT_TRUE(table.Touch(a, 1800));    // used, so not idle
    EXPECT_FALSE(table.Touch(a, 2800));   // idle for a second: gone
    EXPECT_FALSE(table.Touch(a, 2801));

    std::string b = table.Create(0);
    for (int64_t t = 900; t < 5000; t += 900) {
        EXPECT_TRUE(table.Touch(b, t)) << t;
    }
    EXPECT_FALSE(table.Touch(b, 5000));   // too old, however busy

    std::string c = table.Create(0);
    table.End(c);
    EXPECT_FALSE(table.Touch(c, 1));
    EXPECT_FALSE(table.Touch("", 1));
    EXPECT_FALSE(table.Touch(std::string(64, '0'), 1));
}

TEST(SessionTable, MakesRoomByEndingTheOldest) {
    SessionLimits limits;
    limits.maxSessions = 3;
    SessionTable table(limits);
    std::string first = table.Create(1);
    std::string second = table.Create(2);
    std::string third = table.Create(3);
    std::string fourth = table.Create(4);
    EXPECT_FALSE(table.Touch(first, 5));
    EXPECT_TRUE(table.Touch(second, 5));
    EXPECT_TRUE(table.Touch(third, 5));
    EXPECT_TRUE(table.Touch(fourth, 5));
}

TEST(ConsolePassword, IsKeptAsASaltedHashInAPrivateFile) {
    std::string h1 = HashConsolePassword("correct horse battery");
    std::string h2 = HashConsolePassword("correct horse battery");
    ASSERT_FALSE(h1.empty());
    EXPECT_EQ(h1.rfind("$argon2id$", 0), 0u) << h1;
    EXPECT_NE(h1, h2);   // salted
    EXPECT_EQ(h1.find("correct"), std::string::npos);
    EXPECT_TRUE(CheckConsolePassword("correct horse battery", h1));
    EXPECT_TRUE(CheckConsolePassword("correct horse battery", h2));
    EXPECT_FALSE(CheckConsolePassword("correct horse batterY", h1));
    EXPECT_FALSE(CheckConsolePassword("", h1));
    EXPECT_FALSE(CheckConsolePassword("correct horse battery", ""));
    EXPECT_FALSE(CheckConsolePassword("correct horse battery", "$argon2id$garbage"));

    Scratch scratch;
    std::string path = scratch.Path("console.password");
    std::string error;
    ASSERT_TRUE(WritePasswordFile(path, h1, &error)) << error;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string read;
    ASSERT_TRUE(ReadPasswordFile(path, &read, &error)) << error;
    EXPECT_EQ(read, h1);

    WriteWholeFile(path, "hunter2\n");   // a password written in clear is refused
    EXPECT_FALSE(ReadPasswordFile(path, &read, &error));
    EXPECT_FALSE(ReadPasswordFile(scratch.Path("missing"), &read, &error));
    EXPECT_NE(error.find("set-password"), std::string::npos) << error;
}

TEST(FormValue, DecodesAUrlencodedBody) {
    bool found = false;
    EXPECT_EQ(FormValue("password=a+b%26c%3D%25", "password", &found), "a b&c=%");
    EXPECT_TRUE(found);
    EXPECT_EQ(FormValue("x=1&password=&y=2", "password", &found), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(FormValue("passwordx=1&y=2", "password", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(FormValue("password=%zz%4", "password", &found), "%zz%4");   // broken escapes stay
    EXPECT_EQ(FormValue("password=%C3%A9", "password", &found), "\xC3\xA9");
}

TEST(SurveyShares, NameEachCodeCharacterAndField) {
    struct Case {
        int share;
        int field;            // field number changed from the sample
        const char* value;
        const char* label;
    } cases[] = {
        {SHARE_PROCESSOR, 27, "0", "Unknown"},
        {SHARE_PROCESSOR, 27, "1", "80286"},
        {SHARE_PROCESSOR, 27, "3", "80486"},
        {SHARE_PROCESSOR, 27, "4", "80586"},
        {SHARE_PROCESSOR, 27, "X", "Unknown"},
        {SHARE_DISPLAY, 29, "6", "VGA"},
        {SHARE_DISPLAY, 29, "1", "Monochrome CGA"},
        {SHARE_DISPLAY, 29, "2", "Hercules"},
        {SHARE_DISPLAY, 29, "0", "Unknown, none or monochrome"},
        {SHARE_MOUSE, 34, "1", "Present"},
        {SHARE_MOUSE, 34, "2", "None"},
        {SHARE_MOUSE, 34, "6", "PS/2"},
        {SHARE_MOUSE, 34, "7", "HP"},
        {SHARE_MEMORY, 18, "640 KB", "under 4 MB"},
        {SHARE_MEMORY, 18, "4096 KB", "4 to 8 MB"},
        {SHARE_MEMORY, 18, "16383 KB", "8 to 16 MB"},
        {SHARE_MEMORY, 18, "16384 KB", "16 to 64 MB"},
        {SHARE_MEMORY, 18, "8388608 KB", "4 GB and more"},
        {SHARE_MEMORY, 18, "2097152 KB", "1 to 4 GB"},
        {SHARE_MEMORY, 18, "lots", "Unknown"},
        {SHARE_MEMORY, 18, "", "Unknown"},
        {SHARE_SOUND_CARD, 22, "04", "SoundBlaster"},
        {SHARE_SOUND_CARD, 22, "00", "Ensoniq"},
        {SHARE_SOUND_CARD, 22, "07", "Unknown"},
        {SHARE_SOUND_CARD, 22, "", "Not answered"},
        {SHARE_SOUND_CARD, 22, "99", "Unknown"},
        {SHARE_WINDOWS, 24, "Windows 10.0 (build 19045)", "Windows 10.0"},
        {SHARE_WINDOWS, 24, "3.11", "3.11"},
        {SHARE_WINDOWS, 24, "", "Unknown"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> f = SampleFields();
        f[static_cast<size_t>(c.field - 1)] = c.value;
        EXPECT_EQ(SurveyLabel(c.share, f), c.label) << SurveyShareTitle(c.share) << " of " << c.value;
    }
}

TEST(SurveyShares, CountOnlyWhatTheHardwareFlagIncludes) {
    std::vector<std::string> f = SampleFields();
    f[34] = "1";
    EXPECT_TRUE(HardwareIncluded(f));
    f[34] = "0";
    EXPECT_FALSE(HardwareIncluded(f));
    f[34] = "X";
    EXPECT_FALSE(HardwareIncluded(f));
    f.resize(20);
    EXPECT_FALSE(HardwareIncluded(f));
}

}  // namespace
