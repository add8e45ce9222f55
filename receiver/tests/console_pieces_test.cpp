// The console's pieces on their own: escaping, the failed-login limit,
// sessions, the password hash, the form decoder and the survey's labels.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <set>

#include "console_auth.h"
#include "console_login_link.h"
#include "console_routes_overview.h"
#include "csv_text.h"
#include "html_text.h"
#include "login_limiter.h"
#include "protocol/record_fields_text.h"
#include "record_meaning_text.h"
#include "sample_record.h"
#include "scratch.h"
#include "survey_shares_text.h"
#include "url_form_text.h"

namespace {

// Fields of the line by what they hold, as its table numbers them, and
// code position p (1 to 12) of the configuration code.
constexpr int FIRST_NAME_FIELD = RecordFieldNumber("first_name");
constexpr int MEMORY_FIELD = RecordFieldNumber("memory");
constexpr int SOUND_CARD_FIELD = RecordFieldNumber("sound_card");
constexpr int WINDOWS_FIELD = RecordFieldNumber("windows_version");
// Position 1 is the field RECORD_CODE_FIRST itself, hence the -1.
constexpr int Code(int position) { return RECORD_CODE_FIRST - 1 + position; }
// Field numbers start at 1 and vector indexes at 0. A field of 0 would wrap round to a huge index,
// so it must not be passed.
constexpr size_t At(int field) { return static_cast<size_t>(field - 1); }

// Both kinds of quote are covered as well as the angle brackets, because escaped text may stand
// inside an attribute, where a bare quote would end the value. Letters outside ASCII have to pass
// through untouched.
TEST(HtmlEscape, TurnsEveryMarkupCharacterIntoAnEntity) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
        {"O'Brien", "O&#39;Brien"},
        {"&lt;", "&amp;lt;"},  // an entity already written is shown, not decoded
        {"Zoë Ångström", "Zoë Ångström"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEscape(c.in), c.out) << c.in;
    }
}

TEST(LoginLimiter, LocksAnAddressForLongerAtEachFailureAfterTheFreeOnes) {
    LoginLimits limits;  // 3 free, then 2 s, doubling, at most 15 min
    // The test sets its own times because the default ceiling, which the next test holds to ten
    // seconds at most, would leave little room to see the doubling.
    limits.firstLockMs = 2000;
    limits.longestLockMs = 15 * 60 * 1000;
    LoginLimiter limiter(limits);
    int64_t now = 1000000;
    int64_t wait = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(limiter.MayTry("10.0.0.1", now, &wait)) << "free failure " << i;
        limiter.Failed("10.0.0.1", now);
    }
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now, &wait));  // three failures cost nothing yet
    limiter.Failed("10.0.0.1", now);                      // the fourth locks for 2 s
    // The lock covers 2000 ms from the failure: one millisecond before the end the wait is 1, and
    // at exactly 2000 the address may try again.
    EXPECT_FALSE(limiter.MayTry("10.0.0.1", now + 1999, &wait));
    EXPECT_EQ(wait, 1);
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now + 2000, &wait));
    // Another address is not held up by this one.
    EXPECT_TRUE(limiter.MayTry("10.0.0.2", now + 1, &wait));

    // The clock moves to the end of the first lock, so the doubled 4 s are measured from the fifth
    // failure and not from the fourth.
    now += 2000;
    limiter.Failed("10.0.0.1", now);  // fifth: 4 s
    EXPECT_FALSE(limiter.MayTry("10.0.0.1", now + 3999, &wait));
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now + 4000, &wait));
    // Failures are recorded here without asking MayTry, so they pile up while the address is
    // locked. Doubling from 2 s would pass the 900000 ms ceiling at the thirteenth failure
    // (1024000 ms). The lock then has to last exactly the ceiling, counted from the last failure.
    for (int i = 0; i < 30; ++i) {
        now += 1000;
        limiter.Failed("10.0.0.1", now);
    }
    EXPECT_FALSE(limiter.MayTry("10.0.0.1", now + limits.longestLockMs - 1, &wait));
    EXPECT_TRUE(limiter.MayTry("10.0.0.1", now + limits.longestLockMs, &wait));  // the ceiling holds
}

TEST(LoginLimiter, NeverLocksTheOwnerOutForMoreThanSecondsWhateverIsGuessed) {
    // Every process on the machine shares the owner's address: a guesser
    // that keeps failing, however often and however long, holds the lock
    // only for the short ceiling after its last guess.
    LoginLimits limits;
    // This is checked on the defaults themselves: if the ceiling were raised, the loop below would
    // still pass, since it compares waits only with that same ceiling.
    ASSERT_LE(limits.longestLockMs, 10 * 1000);
    struct Case {
        int failures;
        int64_t everyMs;  // between the guesser's failures
    } cases[] = {{4, 0}, {32, 0}, {32, 31}, {200, 1000}, {100, 15 * 60 * 1000}};
    // The cases run from failures all at one instant to failures a quarter of an hour apart, a gap
    // still shorter than the hour of quiet that forgets them. Large counts would show a doubling
    // that is not capped.
    for (const Case& c : cases) {
        LoginLimiter limiter(limits);
        int64_t now = 1000;
        for (int i = 0; i < c.failures; ++i) {
            limiter.Failed("127.0.0.1", now);
            now += c.everyMs;
        }
        // The loop has stepped once past the last failure. Without going back, the 15 minute case
        // would ask long after the lock had ended and the next check would fail.
        now -= c.everyMs;
        int64_t wait = 0;
        EXPECT_FALSE(limiter.MayTry("127.0.0.1", now, &wait)) << c.failures;
        EXPECT_LE(wait, limits.longestLockMs) << c.failures << " every " << c.everyMs;
        EXPECT_TRUE(limiter.MayTry("127.0.0.1", now + limits.longestLockMs, &wait)) << c.failures;
    }
}

TEST(LoginLimiter, ARightPasswordOrAnHourOfQuietForgetsTheFailures) {
    LoginLimiter limiter;
    int64_t now = 5000;
    int64_t wait = 0;
    // Four failures are one more than the free three, so the address is locked before the success
    // is recorded.
    for (int i = 0; i < 4; ++i) {
        limiter.Failed("a", now);
    }
    EXPECT_FALSE(limiter.MayTry("a", now, &wait));
    limiter.Succeeded("a");
    EXPECT_TRUE(limiter.MayTry("a", now, &wait));
    limiter.Failed("a", now);  // counts from one again: free
    EXPECT_TRUE(limiter.MayTry("a", now, &wait));

    for (int i = 0; i < 3; ++i) {
        limiter.Failed("b", now);
    }
    // Three failures are still free, so it is the next one that tells: counted as the fourth it
    // would lock the address, counted as the first it does not.
    now += 60 * 60 * 1000;
    limiter.Failed("b", now);  // the old three are forgotten: this one is free
    EXPECT_TRUE(limiter.MayTry("b", now, &wait));
}

TEST(LoginLimiter, KeepsItsTableBounded) {
    LoginLimits limits;
    limits.maxAddresses = 8;
    LoginLimiter limiter(limits);
    int64_t wait = 0;
    // These failures are stamped 100 and the hundred others 200 and later, so with room for eight
    // addresses this entry is the stalest when space is needed.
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
        // Sixty-four hex digits are what 32 bytes come to. The set drops duplicates, so its size
        // of 20 afterwards means that no two tokens were equal.
        ASSERT_EQ(t.size(), 64u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(t);
    }
    EXPECT_EQ(tokens.size(), 20u);

    std::string a = table.Create(0);
    EXPECT_TRUE(table.Touch(a, 900));
    // Each successful Touch restarts the idle time: 900 to 1800 is less than the 1000 ms allowed,
    // while 1800 to 2800 is exactly 1000 and already too long.
    EXPECT_TRUE(table.Touch(a, 1800));   // used, so not idle
    EXPECT_FALSE(table.Touch(a, 2800));  // idle for a second: gone
    EXPECT_FALSE(table.Touch(a, 2801));

    std::string b = table.Create(0);
    // Touches at 900, 1800, 2700, 3600 and 4500 keep the session from going idle. At 5000 only 500
    // ms have passed since the last one, so its age alone can be what ends it.
    for (int64_t t = 900; t < 5000; t += 900) {
        EXPECT_TRUE(table.Touch(b, t)) << t;
    }
    EXPECT_FALSE(table.Touch(b, 5000));  // too old, however busy

    std::string c = table.Create(0);
    table.End(c);
    EXPECT_FALSE(table.Touch(c, 1));
    // Neither an empty token nor one of the right length that was not issued may match a session.
    EXPECT_FALSE(table.Touch("", 1));
    EXPECT_FALSE(table.Touch(std::string(64, '0'), 1));
}

TEST(SessionTable, ASessionEndsWhenThePasswordItWasOpenedUnderChanges) {
    SessionTable table;
    std::string oldHash = PasswordBinding("$argon2id$old");
    std::string newHash = PasswordBinding("$argon2id$new");
    EXPECT_NE(oldHash, newHash);
    // The session keeps the binding given to Create, and each Touch passes the one in force now. A
    // mismatch removes the session, so going back to the old binding does not revive it.
    std::string a = table.Create(0, oldHash);
    EXPECT_TRUE(table.Touch(a, 1, oldHash));
    EXPECT_FALSE(table.Touch(a, 2, newHash));
    EXPECT_FALSE(table.Touch(a, 3, oldHash));  // ended, not merely refused once
    std::string b = table.Create(4, newHash);
    EXPECT_TRUE(table.Touch(b, 5, newHash));
}

TEST(SessionTable, AFormTokenBelongsToItsSessionAlone) {
    SessionTable table;
    SessionTable other;
    std::string a = table.Create(0);
    std::string b = table.Create(0);
    std::string form = table.FormToken(a);
    EXPECT_EQ(form.size(), 64u);
    EXPECT_EQ(form.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(table.FormTokenMatches(a, form));
    // The form token is tied to the session it was made for, so another live session of the same
    // table cannot use it.
    EXPECT_FALSE(table.FormTokenMatches(b, form));
    EXPECT_FALSE(other.FormTokenMatches(a, form));  // the key is the table's own
    EXPECT_FALSE(table.FormTokenMatches(a, ""));
    // A correct beginning is not enough: 63 of the 64 characters must fail, so the comparison has
    // to cover the length too.
    EXPECT_FALSE(table.FormTokenMatches(a, form.substr(0, 63)));
    // Without a session there is no valid form token, not even the one the table itself returns
    // for an empty session token.
    EXPECT_FALSE(table.FormTokenMatches("", table.FormToken("")));
    // The form token is written into pages, so it must not be the session token itself.
    EXPECT_NE(form, a);
}

TEST(SessionTable, MakesRoomByEndingTheOldest) {
    SessionLimits limits;
    limits.maxSessions = 3;
    SessionTable table(limits);
    std::string first = table.Create(1);
    std::string second = table.Create(2);
    std::string third = table.Create(3);
    // The table holds three, so the fourth Create has to end a session, and it is the one created
    // at 1. The others must still answer afterwards.
    std::string fourth = table.Create(4);
    EXPECT_FALSE(table.Touch(first, 5));
    EXPECT_TRUE(table.Touch(second, 5));
    EXPECT_TRUE(table.Touch(third, 5));
    EXPECT_TRUE(table.Touch(fourth, 5));
}

TEST(ConsolePassword, IsKeptAsASaltedHashInAPrivateFile) {
    // The same password is hashed twice on purpose: the results have to differ, yet each must
    // accept the password.
    std::string h1 = HashConsolePassword("correct horse battery");
    std::string h2 = HashConsolePassword("correct horse battery");
    ASSERT_FALSE(h1.empty());
    EXPECT_EQ(h1.rfind("$argon2id$", 0), 0u) << h1;
    EXPECT_NE(h1, h2);  // salted
    EXPECT_EQ(h1.find("correct"), std::string::npos);
    EXPECT_TRUE(CheckConsolePassword("correct horse battery", h1));
    EXPECT_TRUE(CheckConsolePassword("correct horse battery", h2));
    EXPECT_FALSE(CheckConsolePassword("correct horse batterY", h1));
    EXPECT_FALSE(CheckConsolePassword("", h1));
    EXPECT_FALSE(CheckConsolePassword("correct horse battery", ""));
    // The right prefix followed by nonsense has to count as a wrong password, just as an empty
    // hash does.
    EXPECT_FALSE(CheckConsolePassword("correct horse battery", "$argon2id$garbage"));

    Scratch scratch;
    std::string path = scratch.Path("console.password");
    std::string error;
    ASSERT_TRUE(WritePasswordFile(path, h1, &error)) << error;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask leaves only the permission bits, as st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string read;
    ASSERT_TRUE(ReadPasswordFile(path, &read, &error)) << error;
    EXPECT_EQ(read, h1);

    WriteWholeFile(path, "hunter2\n");  // a password written in clear is refused
    EXPECT_FALSE(ReadPasswordFile(path, &read, &error));
    EXPECT_FALSE(ReadPasswordFile(scratch.Path("missing"), &read, &error));
    // The error is now that of the missing file, and it has to name the command that creates one.
    EXPECT_NE(error.find("set-password"), std::string::npos) << error;
}

// The folder's path is derived from the password file's path inside the scratch directory.
// GoogleTest builds a new fixture for every test, so no links carry over. Times in these tests are
// in seconds, unlike the milliseconds of the limiter and the sessions.
class LoginLinks : public ::testing::Test {
protected:
    std::string Folder() const { return LoginLinkFolder(scratch.Path("console.password")); }
    // EXPECT does not stop the test, so after a failed creation the token comes back empty and the
    // checks that follow fail as well.
    std::string Make(int64_t now) {
        std::string token;
        std::string error;
        EXPECT_TRUE(CreateLoginLink(Folder(), now, &token, &error)) << error;
        return token;
    }
    Scratch scratch;
};

TEST_F(LoginLinks, WorkOnceWithinMinutesAndKeepOnlyTheTokensHash) {
    std::string token = Make(1000);
    ASSERT_EQ(token.size(), 64u);
    struct stat st;
    ASSERT_EQ(stat(Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // One file, 0600, named by the hash: the token itself is nowhere on disk.
    int files = 0;
    DIR* dir = opendir(Folder().c_str());
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // readdir also lists the folder itself and its parent, which would spoil the count.
        if (name == "." || name == "..")
            continue;
        ++files;
        EXPECT_NE(name, token);
        std::string path = Folder() + "/" + name;
        EXPECT_EQ(ReadWholeFile(path).find(token), std::string::npos);
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    closedir(dir);
    EXPECT_EQ(files, 1);

    // Two wrong tokens come first, to show that they do not use up the real link. The second is
    // shaped like a path to the password file and must be refused, not followed out of the folder.
    EXPECT_FALSE(ConsumeLoginLink(Folder(), std::string(64, 'a'), 1001));
    EXPECT_FALSE(ConsumeLoginLink(Folder(), "../console.password", 1001));
    // The last second of validity still counts: a link made at 1000 works at 1000 +
    // LOGIN_LINK_VALID_SECONDS, and the later one fails one second beyond its own limit.
    EXPECT_TRUE(ConsumeLoginLink(Folder(), token, 1000 + LOGIN_LINK_VALID_SECONDS));
    // The time given lies well inside the link's validity, so only its earlier use can be the
    // reason for the refusal.
    EXPECT_FALSE(ConsumeLoginLink(Folder(), token, 1001));  // used

    std::string late = Make(2000);
    EXPECT_FALSE(ConsumeLoginLink(Folder(), late, 2000 + LOGIN_LINK_VALID_SECONDS + 1));
    // The clock is put back to a moment when the link was valid. It is refused all the same, which
    // shows that the late attempt removed it.
    EXPECT_FALSE(ConsumeLoginLink(Folder(), late, 2001));  // an expired one is gone, too
}

TEST_F(LoginLinks, AreRefusedFromAFolderOrFileOthersCouldReachOrAPlantedLink) {
    std::string token = Make(1000);
    // With 0755 other users could list the folder, so neither using nor creating a link may go
    // ahead, and the reason has to name the mode that is needed.
    ASSERT_EQ(chmod(Folder().c_str(), 0755), 0);
    EXPECT_FALSE(ConsumeLoginLink(Folder(), token, 1001));
    std::string error;
    std::string another;
    EXPECT_FALSE(CreateLoginLink(Folder(), 1000, &another, &error));
    EXPECT_NE(error.find("0700"), std::string::npos) << error;
    // The right mode is restored so that the next refusal can come only from the file's own
    // permissions.
    ASSERT_EQ(chmod(Folder().c_str(), 0700), 0);

    // A file anyone may read is no link.
    DIR* dir = opendir(Folder().c_str());
    ASSERT_NE(dir, nullptr);
    std::string name;
    // File names are hashes and the test cannot work them out, so it finds the single link by
    // listing the folder and skipping names that begin with a dot.
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.')
            name = e->d_name;
    }
    closedir(dir);
    ASSERT_EQ(chmod((Folder() + "/" + name).c_str(), 0644), 0);
    EXPECT_FALSE(ConsumeLoginLink(Folder(), token, 1001));

    // Nor is a symbolic link put where a token's file would be.
    std::string planted = Make(1000);
    dir = opendir(Folder().c_str());
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.')
            name = e->d_name;
    }
    closedir(dir);
    std::string target = scratch.Path("elsewhere");
    WriteWholeFile(target, "99999999999\n");
    // The target gets the owner-only mode a real link file has, so its permissions cannot be what
    // causes the refusal.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    std::string path = Folder() + "/" + name;
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    EXPECT_FALSE(ConsumeLoginLink(Folder(), planted, 1001));

    // A folder that is a symbolic link is refused too.
    std::string real = scratch.Path("real");
    // The real folder has the required mode. A check that followed the symbolic link would see
    // nothing wrong, so the link itself has to be noticed.
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    std::string linked = scratch.Path("linked.links");
    ASSERT_EQ(symlink(real.c_str(), linked.c_str()), 0);
    EXPECT_FALSE(CreateLoginLink(linked, 1000, &another, &error));
}

// An apostrophe goes in front when the first character is '=', '+', '-', '@', a tab or a carriage
// return. A phone number such as "+1 555 0100" gets one too, since only that first character
// decides.
TEST(SpreadsheetSafe, PrefixesWhatASpreadsheetWouldRunAndNothingElse) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"=HYPERLINK(\"//e.x\",\"go\")", "'=HYPERLINK(\"//e.x\",\"go\")"},
        {"-2+3+cmd|'/C x'!A0", "'-2+3+cmd|'/C x'!A0"},
        {"@SUM(1+1)*cmd|'/C calc'!A0", "'@SUM(1+1)*cmd|'/C calc'!A0"},
        {"+1 555 0100", "'+1 555 0100"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "'\r=1+1"},
        {"Anna", "Anna"},
        {"1=1", "1=1"},  // only the first character counts
        {" =1", " =1"},
        {"'quoted", "'quoted"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpreadsheetSafe(c.in), c.out) << c.in;
    }
    // Quoting still follows: the apostrophe goes inside the quotes.
    EXPECT_EQ(CsvField(SpreadsheetSafe("=A1,B1")), "\"'=A1,B1\"");
}

// The whole record is passed along with the field number because the meaning of a code position
// can depend on position 11, the hardware flag. Names and memory sizes speak for themselves and
// give an empty meaning.
TEST(FieldMeaning, NamesTheSoundCardAndEveryCodePosition) {
    struct Case {
        int field;
        const char* value;
        const char* meaning;
    } cases[] = {
        {SOUND_CARD_FIELD, "04", "SoundBlaster"},
        {SOUND_CARD_FIELD, "", "Not answered"},
        {Code(1), "1", "Male"},
        {Code(1), "2", "Female"},
        {Code(1), "X", "Not given"},
        {Code(2), "X", "Not asked"},
        {Code(3), "3", "80486"},
        {Code(3), "0", "Unknown"},
        {Code(4), "1", "Coprocessor present"},
        {Code(4), "2", "No coprocessor"},
        {Code(5), "6", "VGA"},
        {Code(6), "2", "2 fixed disks"},
        {Code(6), "1", "1 fixed disk"},
        {Code(6), "9", "9 or more fixed disks"},
        {Code(7), "0", "0 floppy drives"},
        {Code(8), "1", "1 serial port"},
        {Code(9), "0", "0 parallel ports"},
        {Code(10), "6", "Mouse: PS/2"},
        {Code(11), "1", "Hardware information included"},
        {Code(11), "0", "Hardware information not included"},
        {Code(12), "3", "3 CD drives"},
        {FIRST_NAME_FIELD, "Anna", ""},
        {MEMORY_FIELD, "16384 KB", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> f = SampleFields();
        // The flag is set before the case's own value, so the cases that test position 11 itself
        // can still replace it with "0".
        f[At(Code(11))] = "1";
        f[At(c.field)] = c.value;
        EXPECT_EQ(FieldMeaning(c.field, f), c.meaning) << c.field << "=" << c.value;
    }
    std::vector<std::string> kept = SampleFields();
    kept[At(Code(11))] = "0";
    // This builds a record that leaves the hardware out: flag "0" and 'X' in every other position
    // from 3 to 12. The same 'X' that otherwise has a meaning of its own then reads "Not
    // included".
    for (int p = 3; p <= 12; ++p) {
        kept[At(Code(p))] = p == 11 ? "0" : "X";
    }
    EXPECT_EQ(FieldMeaning(Code(3), kept), "Not included");
    EXPECT_EQ(FieldMeaning(Code(12), kept), "Not included");
    EXPECT_EQ(FieldMeaning(Code(1), kept),
              FieldMeaning(Code(1), SampleFields()));  // gender is not the survey's
    // One past the last field must give an empty text and not a read beyond the record.
    EXPECT_EQ(FieldMeaning(RECORD_FIELD_COUNT + 1, kept), "");
}

TEST(OverviewOrder, PutsEachShareInItsNaturalOrderAndTheCatchAllsLast) {
    // The map sorts its keys as text, so "1 to 4 GB" comes before "4 to 8 MB" and "under 4 MB"
    // comes last. The counts are out of step as well (4, 6, 2, 5, 3, 1 in the expected order), so
    // sorting by name or by count would both fail.
    std::map<std::string, uint64_t> memory = {{"Unknown", 1},    {"16 to 64 MB", 2}, {"4 GB and more", 3},
                                              {"under 4 MB", 4}, {"1 to 4 GB", 5},   {"4 to 8 MB", 6}};
    std::vector<std::pair<std::string, uint64_t>> expected = {{"under 4 MB", 4},    {"4 to 8 MB", 6},
                                                              {"16 to 64 MB", 2},   {"1 to 4 GB", 5},
                                                              {"4 GB and more", 3}, {"Unknown", 1}};
    EXPECT_EQ(InShareOrder(SHARE_MEMORY, memory), expected);
    std::map<std::string, uint64_t> windows = {{"Windows 10.0", 1}, {"Unknown", 2}, {"3.11", 3}};
    expected = {{"3.11", 3}, {"Windows 10.0", 1}, {"Unknown", 2}};
    EXPECT_EQ(InShareOrder(SHARE_WINDOWS, windows), expected);
    // Two catch-alls meet here: "Unknown" has to come before "Not answered", the reverse of their
    // order in the map.
    std::map<std::string, uint64_t> sound = {
        {"Not answered", 1}, {"Unknown", 2}, {"Roland", 3}, {"Ensoniq", 4}};
    expected = {{"Ensoniq", 4}, {"Roland", 3}, {"Unknown", 2}, {"Not answered", 1}};
    EXPECT_EQ(InShareOrder(SHARE_SOUND_CARD, sound), expected);
    // Every label a share can give has its place.
    for (int s = 0; s < SHARE_COUNT; ++s) {
        // Windows labels are taken from the record's own text, as "3.11" is, so a fixed list could
        // not hold them all.
        if (s == SHARE_WINDOWS)
            continue;
        std::vector<std::string> order = SurveyShareOrder(s);
        for (const char* code : {"0", "1", "2", "3", "4", "5", "6", "7", "X"}) {
            std::vector<std::string> f = SampleFields();
            // The sound card is a two-character field, so it gets "00" to "07" and "0X", while the
            // three code positions get the character alone. One record thus serves every share in
            // the loop.
            f[At(SOUND_CARD_FIELD)] = std::string("0") + code;
            for (int field : {Code(3), Code(5), Code(10)}) {
                f[At(field)] = code;
            }
            std::string label = SurveyLabel(s, f);
            EXPECT_NE(std::find(order.begin(), order.end(), label), order.end())
                << SurveyShareTitle(s) << " " << label;
        }
    }
}

TEST(OverviewOrder, CountsEveryDayOfARangeTheQuietOnesToo) {
    std::map<std::string, uint64_t> counts = {{"2024-02-27", 2}, {"2024-03-01", 5}};
    // Both ends count and 2024 is a leap year, so 27 February to 2 March makes five days. The
    // three days missing from the map appear with a count of 0.
    auto days = EveryDay("2024-02-27", "2024-03-02", counts, 100);
    std::vector<std::pair<std::string, uint64_t>> expected = {
        {"2024-02-27", 2}, {"2024-02-28", 0}, {"2024-02-29", 0}, {"2024-03-01", 5}, {"2024-03-02", 0}};
    EXPECT_EQ(days, expected);
    EXPECT_EQ(EveryDay("2023-12-31", "2024-01-01", {}, 100).back().first, "2024-01-01");
    EXPECT_EQ(EveryDay("2023-02-28", "2023-03-01", {}, 100).size(), 2u);  // no 29th
    EXPECT_EQ(EveryDay("2020-01-01", "2029-12-31", {}, 30).size(), 30u);  // capped
    // A range that runs backwards, or one without a first day, gives no days at all.
    EXPECT_TRUE(EveryDay("2024-03-02", "2024-03-01", counts, 100).empty());
    EXPECT_TRUE(EveryDay("", "2024-03-01", counts, 100).empty());
}

TEST(FormValue, DecodesAUrlencodedBody) {
    bool found = false;
    // The escaped '&' and '=' belong to the value. Decoding before splitting would cut it off
    // after "a b".
    EXPECT_EQ(FormValue("password=a+b%26c%3D%25", "password", &found), "a b&c=%");
    EXPECT_TRUE(found);
    EXPECT_EQ(FormValue("x=1&password=&y=2", "password", &found), "");
    EXPECT_TRUE(found);
    // Names are compared whole, so "passwordx" does not answer for "password".
    EXPECT_EQ(FormValue("passwordx=1&y=2", "password", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(FormValue("password=%zz%4", "password", &found), "%zz%4");  // broken escapes stay
    EXPECT_EQ(FormValue("password=%C3%A9", "password", &found), "\xC3\xA9");

    std::string hostile = "a&b=c d+%\xC3\xA9/?#";
    // A space becomes %20 and not '+', and a real '+' becomes %2B, so decoding cannot confuse the
    // two.
    EXPECT_EQ(FormEncode(hostile), "a%26b%3Dc%20d%2B%25%C3%A9%2F%3F%23");
    // The doubled '&' leaves an empty piece, which is skipped, and "flag" without an '=' becomes a
    // name with an empty value.
    auto fields = FormFields("x=" + FormEncode(hostile) + "&receipt=7&&flag&x=2");
    EXPECT_EQ(fields.count("x"), 2u);
    EXPECT_EQ(fields.find("x")->second, hostile);
    EXPECT_EQ(fields.find("receipt")->second, "7");
    EXPECT_EQ(fields.find("flag")->second, "");
}

// The memory cases sit at the edges of the ranges: 4096 KB is exactly 4 MB and opens "4 to 8 MB",
// 16383 KB is still below 16 MB, and 16384 KB belongs to the next range. Text that is no number
// counts as unknown.
TEST(SurveyShares, NameEachCodeCharacterAndField) {
    struct Case {
        int share;
        int field;  // field number changed from the sample
        const char* value;
        const char* label;
    } cases[] = {
        {SHARE_PROCESSOR, Code(3), "0", "Unknown"},
        {SHARE_PROCESSOR, Code(3), "1", "80286"},
        {SHARE_PROCESSOR, Code(3), "3", "80486"},
        {SHARE_PROCESSOR, Code(3), "4", "80586"},
        {SHARE_PROCESSOR, Code(3), "X", "Unknown"},
        {SHARE_DISPLAY, Code(5), "6", "VGA"},
        {SHARE_DISPLAY, Code(5), "1", "Monochrome CGA"},
        {SHARE_DISPLAY, Code(5), "2", "Hercules"},
        {SHARE_DISPLAY, Code(5), "0", "Unknown, none or monochrome"},
        {SHARE_MOUSE, Code(10), "1", "Present"},
        {SHARE_MOUSE, Code(10), "2", "None"},
        {SHARE_MOUSE, Code(10), "6", "PS/2"},
        {SHARE_MOUSE, Code(10), "7", "HP"},
        {SHARE_MEMORY, MEMORY_FIELD, "640 KB", "under 4 MB"},
        {SHARE_MEMORY, MEMORY_FIELD, "4096 KB", "4 to 8 MB"},
        {SHARE_MEMORY, MEMORY_FIELD, "16383 KB", "8 to 16 MB"},
        {SHARE_MEMORY, MEMORY_FIELD, "16384 KB", "16 to 64 MB"},
        {SHARE_MEMORY, MEMORY_FIELD, "8388608 KB", "4 GB and more"},
        {SHARE_MEMORY, MEMORY_FIELD, "2097152 KB", "1 to 4 GB"},
        {SHARE_MEMORY, MEMORY_FIELD, "lots", "Unknown"},
        {SHARE_MEMORY, MEMORY_FIELD, "", "Unknown"},
        {SHARE_SOUND_CARD, SOUND_CARD_FIELD, "04", "SoundBlaster"},
        {SHARE_SOUND_CARD, SOUND_CARD_FIELD, "00", "Ensoniq"},
        {SHARE_SOUND_CARD, SOUND_CARD_FIELD, "07", "Unknown"},
        {SHARE_SOUND_CARD, SOUND_CARD_FIELD, "", "Not answered"},
        {SHARE_SOUND_CARD, SOUND_CARD_FIELD, "99", "Unknown"},
        {SHARE_WINDOWS, WINDOWS_FIELD, "Windows 10.0 (build 19045)", "Windows 10.0"},
        {SHARE_WINDOWS, WINDOWS_FIELD, "3.11", "3.11"},
        {SHARE_WINDOWS, WINDOWS_FIELD, "", "Unknown"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh sample with one field changed, so no earlier case can
        // influence the label.
        std::vector<std::string> f = SampleFields();
        f[At(c.field)] = c.value;
        EXPECT_EQ(SurveyLabel(c.share, f), c.label) << SurveyShareTitle(c.share) << " of " << c.value;
    }
}

TEST(SurveyShares, CountOnlyWhatTheHardwareFlagIncludes) {
    std::vector<std::string> f = SampleFields();
    f[At(Code(11))] = "1";
    EXPECT_TRUE(HardwareIncluded(f));
    f[At(Code(11))] = "0";
    EXPECT_FALSE(HardwareIncluded(f));
    // Only "1" includes the hardware; 'X' is treated like "0".
    f[At(Code(11))] = "X";
    EXPECT_FALSE(HardwareIncluded(f));
    // A record cut short has to give a plain false as well.
    f.resize(20);
    EXPECT_FALSE(HardwareIncluded(f));
}

}  // namespace
