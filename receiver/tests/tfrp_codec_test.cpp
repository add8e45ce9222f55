// The shared codec of the session protocol: CRC-32, composing and parsing
// each message, and the line reader's bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/tfrp_text.h"

namespace {

// Passes the length along, so a NUL inside the string reaches the parser instead of ending the
// line.
int Parse(const std::string& line, TfrpMessage* m) { return TfrpParseLine(line.data(), line.size(), m); }

TEST(TfrpCrc, MatchesTheCommonCheckValues) {
    // The standard check value of the common CRC-32, the one zip and zlib use. A computation
    // starts from 0, and no bytes at all leave it at 0.
    EXPECT_EQ(0xCBF43926u, TfrpCrc32(0, "123456789", 9));
    EXPECT_EQ(0u, TfrpCrc32(0, "", 0));
    EXPECT_EQ(0xE8B7BE43u, TfrpCrc32(0, "a", 1));
    EXPECT_EQ(0x414FA339u, TfrpCrc32(0, "The quick brown fox jumps over the lazy dog", 43));
}

TEST(TfrpCrc, ContinuesAcrossPieces) {
    std::string text = "Anna\tLindqvist\t12 Harbour Road\r\n";
    uint32_t whole = TfrpCrc32(0, text.data(), text.size());
    // The CRC of the first piece is the starting value for the second. The cuts include 0 and the
    // full size, so an empty piece on either side must leave the value as it was.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        uint32_t first = TfrpCrc32(0, text.data(), cut);
        EXPECT_EQ(whole, TfrpCrc32(first, text.data() + cut, text.size() - cut)) << cut;
    }
    // Bytes above 0x7F and a zero byte are data like the rest, and the last byte must still change
    // the result.
    unsigned char high[] = {0xFF, 0x80, 0x00, 0xE9};
    EXPECT_NE(TfrpCrc32(0, high, 4), TfrpCrc32(0, high, 3));
}

TEST(TfrpCompose, WritesEachMessageAsOneLine) {
    char out[TFRP_LINE_MAX + 1];
    // The return value counts CR LF but not the closing NUL: "TFRP 1 DMO" has 10 characters, which
    // makes 12.
    EXPECT_EQ(12u, TfrpComposeHello(out, sizeof out, 1, "DMO"));
    EXPECT_STREQ("TFRP 1 DMO\r\n", out);
    EXPECT_EQ(25u, TfrpComposeOk(out, sizeof out, 1, "tallyform-receiver"));
    EXPECT_STREQ("OK 1 tallyform-receiver\r\n", out);
    // The CRC is written as eight lower-case hex digits, with the leading zero kept.
    EXPECT_EQ(22u, TfrpComposeRecord(out, sizeof out, 4096, 0x0badf00du));
    EXPECT_STREQ("RECORD 4096 0badf00d\r\n", out);
    // The largest receipt 32 bits can hold has to come out unsigned and with all ten digits.
    TfrpComposeAck(out, sizeof out, 4294967295u);
    EXPECT_STREQ("ACK 4294967295\r\n", out);
    TfrpComposeError(out, sizeof out, 412, "field 7 (ZIP or postal code) longer than 11");
    EXPECT_STREQ("ERR 412 field 7 (ZIP or postal code) longer than 11\r\n", out);
    // Without a text the line ends right after the code, with no space left over.
    TfrpComposeError(out, sizeof out, 421, "");
    EXPECT_STREQ("ERR 421\r\n", out);
    TfrpComposeBye(out, sizeof out);
    EXPECT_STREQ("BYE\r\n", out);
}

// A refusal is a return of 0. The values lie just outside what is allowed: versions 0 and 1000, a
// product of 16 characters where 15 still parse, a record one byte over the maximum.
TEST(TfrpCompose, RefusesValuesOutOfRangeAndSmallBuffers) {
    char out[TFRP_LINE_MAX + 1];
    EXPECT_EQ(0u, TfrpComposeHello(out, sizeof out, 0, "DMO"));
    EXPECT_EQ(0u, TfrpComposeHello(out, sizeof out, 1000, "DMO"));
    EXPECT_EQ(0u, TfrpComposeHello(out, sizeof out, 1, ""));
    EXPECT_EQ(0u, TfrpComposeHello(out, sizeof out, 1, "TWO WORDS"));
    EXPECT_EQ(0u, TfrpComposeHello(out, sizeof out, 1, "SIXTEEN-CHARS-ID"));
    EXPECT_EQ(0u, TfrpComposeRecord(out, sizeof out, 0, 1));
    EXPECT_EQ(0u, TfrpComposeRecord(out, sizeof out, TFRP_RECORD_MAX + 1, 1));
    EXPECT_EQ(0u, TfrpComposeAck(out, sizeof out, 0));
    EXPECT_EQ(0u, TfrpComposeError(out, sizeof out, 99, "x"));
    char small[8];
    // The line needs 12 bytes and a NUL. When it does not fit, the buffer is left as an empty
    // string, so no cut line can be sent by mistake.
    EXPECT_EQ(0u, TfrpComposeHello(small, sizeof small, 1, "DMO"));
    EXPECT_STREQ("", small);
    // Three letters, CR LF and the NUL need 6 bytes, so 6 is the smallest buffer that works.
    EXPECT_EQ(5u, TfrpComposeBye(small, 6));
    EXPECT_EQ(0u, TfrpComposeBye(small, 5));
}

TEST(TfrpCompose, CleansAndCutsAnErrorText) {
    char out[TFRP_LINE_MAX + 1];
    // Spaces at both ends go, a run of spaces becomes one and each control character becomes a
    // question mark. A CR or LF inside the text would otherwise end the message early.
    TfrpComposeError(out, sizeof out, 400, "  bad\tline\x01  here ");
    EXPECT_STREQ("ERR 400 bad?line? here\r\n", out);
    std::string longText(300, 'x');
    // The text is cut, not refused: the line keeps its CR LF, stays within the limit and parses
    // back with TFRP_TEXT_MAX characters.
    size_t n = TfrpComposeError(out, sizeof out, 400, longText.c_str());
    ASSERT_GT(n, 0u);
    EXPECT_LE(n, static_cast<size_t>(TFRP_LINE_MAX));
    TfrpMessage m;
    ASSERT_EQ(TFRP_MSG_ERR, TfrpParseLine(out, n, &m));
    EXPECT_EQ(std::string(TFRP_TEXT_MAX, 'x'), m.text);
}

TEST(TfrpParse, ReadsEveryMessageBack) {
    TfrpMessage m;
    ASSERT_EQ(TFRP_MSG_HELLO, Parse("TFRP 12 DMO\r\n", &m));
    EXPECT_EQ(12, m.version);
    EXPECT_STREQ("DMO", m.word);
    // The parser must take a line without its ending too, because the line reader delivers lines
    // that way.
    ASSERT_EQ(TFRP_MSG_HELLO, Parse("TFRP 1 ABCDEFGHIJKLMNO", &m));  // 15 characters, no CR LF
    EXPECT_STREQ("ABCDEFGHIJKLMNO", m.word);
    ASSERT_EQ(TFRP_MSG_OK, Parse("OK 1 tallyform-receiver\r\n", &m));
    EXPECT_STREQ("tallyform-receiver", m.word);
    ASSERT_EQ(TFRP_MSG_RECORD, Parse("RECORD 312 5f1c0a9e\r\n", &m));
    EXPECT_EQ(312u, m.length);
    EXPECT_EQ(0x5f1c0a9eu, m.crc);
    ASSERT_EQ(TFRP_MSG_ACK, Parse("ACK 17\r\n", &m));
    EXPECT_EQ(17u, m.receipt);
    ASSERT_EQ(TFRP_MSG_ERR, Parse("ERR 411 checksum mismatch, send it again\r\n", &m));
    EXPECT_EQ(411, m.code);
    EXPECT_STREQ("checksum mismatch, send it again", m.text);
    ASSERT_EQ(TFRP_MSG_ERR, Parse("ERR 421", &m));
    EXPECT_STREQ("", m.text);
    EXPECT_EQ(TFRP_MSG_BYE, Parse("BYE\r\n", &m));
}

TEST(TfrpParse, RefusesAnythingElse) {
    // The form is strict: keywords in upper case, single spaces, no sign or leading zero in a
    // number, eight lower-case hex digits for a CRC and three digits for an error code. 4097 is
    // one above the longest record, 4294967296 one above the largest receipt, which would wrap to
    // 0 in 32 bits. A CR without its LF is no line ending.
    const char* bad[] = {
        "",
        "TFRP",
        "TFRP 1",
        "TFRP 1 DMO extra",
        "TFRP 0 DMO",
        "TFRP 1000 DMO",
        "TFRP 01 DMO",
        "TFRP -1 DMO",
        "TFRP x DMO",
        "TFRP 1 ABCDEFGHIJKLMNOP",
        "TFRP  1 DMO",
        " TFRP 1 DMO",
        "TFRP 1 DMO ",
        "tfrp 1 DMO",
        "TFRP 1 D\tMO",
        "HELLO 1 DMO",
        "RECORD 0 00000000",
        "RECORD 4097 00000000",
        "RECORD 12 0000000",
        "RECORD 12 000000000",
        "RECORD 12 0000000G",
        "RECORD 12 0000ABCD",
        "RECORD 12",
        "RECORD x 00000000",
        "RECORD 12 00000000 1",
        "ACK 0",
        "ACK 4294967296",
        "ACK",
        "ERR",
        "ERR 40",
        "ERR 4000",
        "ERR 099 x",
        "ERRX 400",
        "BYE now",
        "BYE\r",
        "OK 1",
        "OK 1 a-receiver-name-of-thirty-two-chars",
    };
    for (const char* line : bad) {
        TfrpMessage m;
        EXPECT_EQ(TFRP_MSG_INVALID, Parse(line, &m)) << "'" << line << "'";
    }
    std::string highByte = "TFRP 1 D\xE9MO";
    TfrpMessage m;
    EXPECT_EQ(TFRP_MSG_INVALID, Parse(highByte, &m));
    // The explicit length keeps the NUL in the string; the parser must not take the first three
    // bytes for a complete BYE.
    std::string nul("BYE\0", 4);
    EXPECT_EQ(TFRP_MSG_INVALID, Parse(nul, &m));
    // A null pointer with length 0 has to be refused without being read.
    EXPECT_EQ(TFRP_MSG_INVALID, TfrpParseLine(nullptr, 0, &m));
}

// DISCLOSE and the bare OK that answers it (version 2): each line composed
// parses back to its answer, and only the exact forms parse at all.
TEST(TfrpDisclose, ComposesAndParsesTheAnswerAndNothingElse) {
    struct Case {
        const char* line;
        int kind;
        int disclose;
    } cases[] = {
        {"DISCLOSE yes\r\n", TFRP_MSG_DISCLOSE, TFRP_DISCLOSE_YES},
        {"DISCLOSE no\r\n", TFRP_MSG_DISCLOSE, TFRP_DISCLOSE_NO},
        {"DISCLOSE no", TFRP_MSG_DISCLOSE, TFRP_DISCLOSE_NO},
        {"OK\r\n", TFRP_MSG_ACCEPTED, 0},
        {"DISCLOSE", TFRP_MSG_INVALID, 0},
        {"DISCLOSE ", TFRP_MSG_INVALID, 0},
        {"DISCLOSE YES", TFRP_MSG_INVALID, 0},
        {"DISCLOSE Yes", TFRP_MSG_INVALID, 0},
        {"DISCLOSE maybe", TFRP_MSG_INVALID, 0},
        {"DISCLOSE 1", TFRP_MSG_INVALID, 0},
        {"DISCLOSE yes no", TFRP_MSG_INVALID, 0},
        {"DISCLOSE  yes", TFRP_MSG_INVALID, 0},
        {"DISCLOSE yes ", TFRP_MSG_INVALID, 0},
        {"disclose yes", TFRP_MSG_INVALID, 0},
        {"DISCLOSEyes", TFRP_MSG_INVALID, 0},
        {"OK ", TFRP_MSG_INVALID, 0},
        {"OK x", TFRP_MSG_INVALID, 0},
    };
    for (const Case& c : cases) {
        TfrpMessage m;
        EXPECT_EQ(c.kind, Parse(c.line, &m)) << "'" << c.line << "'";
        // The message carries the same kind as the return value, for refused lines too.
        EXPECT_EQ(c.kind, m.kind);
        // In the other rows the 0 is only a filler and the field is not compared.
        if (c.kind == TFRP_MSG_DISCLOSE) {
            EXPECT_EQ(c.disclose, m.disclose) << "'" << c.line << "'";
        }
    }
    char out[TFRP_LINE_MAX + 1];
    for (int answer : {TFRP_DISCLOSE_YES, TFRP_DISCLOSE_NO}) {
        size_t n = TfrpComposeDisclose(out, sizeof out, answer);
        TfrpMessage m;
        ASSERT_EQ(TFRP_MSG_DISCLOSE, TfrpParseLine(out, n, &m)) << out;
        EXPECT_EQ(answer, m.disclose);
    }
    // The comma operator composes first and then yields out, so the comparison sees the new text.
    EXPECT_STREQ("DISCLOSE yes\r\n", (TfrpComposeDisclose(out, sizeof out, TFRP_DISCLOSE_YES), out));
    EXPECT_EQ(0u, TfrpComposeDisclose(out, sizeof out, 2));
    EXPECT_EQ(0u, TfrpComposeDisclose(out, sizeof out, -1));
    EXPECT_EQ(4u, TfrpComposeAccepted(out, sizeof out));
    EXPECT_STREQ("OK\r\n", out);
    EXPECT_EQ(0u, TfrpComposeDisclose(out, 14, TFRP_DISCLOSE_YES));  // one byte short
    // "DISCLOSE yes" has 12 characters; with CR LF it is the 14 returned, and the NUL makes 15 the
    // smallest buffer.
    EXPECT_EQ(14u, TfrpComposeDisclose(out, 15, TFRP_DISCLOSE_YES));
}

TEST(TfrpParse, TakesLinesUpToTheLimitOnly) {
    // "ERR 400 " and CR LF around a text: the longest line has 128 bytes.
    std::string prefix = "ERR 400 ";
    // 128 less 2 for CR LF and 8 for the prefix leaves 118 characters of text. One more makes 129
    // bytes, and the whole line is refused.
    std::string fits = prefix + std::string(TFRP_LINE_MAX - 2 - prefix.size(), 'x');
    TfrpMessage m;
    EXPECT_EQ(TFRP_MSG_ERR, Parse(fits + "\r\n", &m));
    EXPECT_EQ(TFRP_MSG_INVALID, Parse(fits + "x\r\n", &m));
}

// Feeds text and returns what the last byte did.
int FeedAll(TfrpLineReader* reader, const std::string& text, int* tooLong = nullptr) {
    int last = TFRP_LINE_MORE;
    for (char c : text) {
        last = TfrpLineFeed(reader, c);
        // Counting the reports, not just seeing one, lets a test show that an overlong line is
        // reported once.
        if (tooLong != nullptr && last == TFRP_LINE_TOO_LONG) {
            ++*tooLong;
        }
    }
    return last;
}

TEST(TfrpLineReader, EndsALineAtCrLf) {
    TfrpLineReader reader;
    // The reader starts out uninitialised, so it has to be reset before its first byte.
    TfrpLineReset(&reader);
    EXPECT_EQ(TFRP_LINE_DONE, FeedAll(&reader, "TFRP 1 DMO\r\n"));
    // The line is held without its CR LF, and used gives its length.
    EXPECT_EQ(std::string("TFRP 1 DMO"), std::string(reader.line, reader.used));
    TfrpLineReset(&reader);
    EXPECT_EQ(TFRP_LINE_MORE, FeedAll(&reader, "BYE\n"));  // a bare line feed ends nothing
    TfrpLineReset(&reader);
    // A CR that no LF follows is ordinary content and stays in the line.
    EXPECT_EQ(TFRP_LINE_DONE, FeedAll(&reader, "A\rB\r\n"));
    EXPECT_EQ(std::string("A\rB"), std::string(reader.line, reader.used));
    TfrpLineReset(&reader);
    // An empty line is still a finished line, of length 0.
    EXPECT_EQ(TFRP_LINE_DONE, FeedAll(&reader, "\r\n"));
    EXPECT_EQ(0u, reader.used);
}

TEST(TfrpLineReader, ReportsAnOverlongLineOnceAndRecovers) {
    TfrpLineReader reader;
    TfrpLineReset(&reader);
    // 126 characters and CR LF fill the limit of 128 exactly.
    std::string longest(TFRP_LINE_MAX - 2, 'x');
    EXPECT_EQ(TFRP_LINE_DONE, FeedAll(&reader, longest + "\r\n"));
    EXPECT_EQ(longest.size(), reader.used);

    TfrpLineReset(&reader);
    int tooLong = 0;
    FeedAll(&reader, std::string(TFRP_LINE_MAX - 1, 'y'), &tooLong);
    EXPECT_EQ(0, tooLong);  // 127 bytes could still be 126 and a CR
    // The 128th byte is not the end of a line that fits, so the report comes here.
    EXPECT_EQ(TFRP_LINE_TOO_LONG, TfrpLineFeed(&reader, 'y'));
    // The rest of the line is swallowed without a second report, and used stays within the
    // buffer's limit.
    FeedAll(&reader, std::string(1000, 'z') + "\r", &tooLong);
    EXPECT_EQ(0, tooLong);
    EXPECT_LE(reader.used, static_cast<size_t>(TFRP_LINE_MAX));
    // The answer is MORE rather than DONE, so the caller never takes the remains for a message.
    EXPECT_EQ(TFRP_LINE_MORE, TfrpLineFeed(&reader, '\n'));  // the overlong line ends here
    // No reset comes before this line: the end of the overlong one has made the reader ready by
    // itself.
    EXPECT_EQ(TFRP_LINE_DONE, FeedAll(&reader, "BYE\r\n"));
    EXPECT_EQ(std::string("BYE"), std::string(reader.line, reader.used));

    // 127 characters and CR LF: one byte too many.
    TfrpLineReset(&reader);
    tooLong = 0;
    FeedAll(&reader, std::string(TFRP_LINE_MAX - 1, 'w') + "\r\n", &tooLong);
    EXPECT_EQ(1, tooLong);
}

}  // namespace
