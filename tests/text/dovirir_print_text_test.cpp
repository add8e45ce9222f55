// The text side of printing in our DOVIRIR.dll: how a file's bytes become
// rows (line ends, tabs, wrapping, control characters), the print job's
// title, the page layout and the names of the printed copies.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "dovirir/print/dovirir_print_text.h"

namespace {

std::vector<std::string> Rows(const std::string& text, long columns, size_t rowBytes = 512) {
    CardRows rows;
    StartCardRows(&rows, text.data(), text.size());
    std::vector<std::string> out;
    std::vector<char> row(rowBytes, 'Z');
    long length = -1;
    while (NextCardRow(&rows, columns, row.data(), row.size(), &length)) {
        EXPECT_EQ(strlen(row.data()), static_cast<size_t>(length)) << "terminated at its length";
        out.push_back(std::string(row.data(), length));
        if (out.size() > 10000) {
            ADD_FAILURE() << "the rows do not end";
            break;
        }
    }
    EXPECT_EQ(length, 0) << "no row: length 0";
    return out;
}

typedef std::vector<std::string> Lines;

struct RowsCase {
    const char* what;
    std::string text;
    long columns;
    Lines expected;
};

TEST(PrintRows, LineEndsTabsAndWrapping) {
    const RowsCase cases[] = {
        {"empty text has no rows", "", 80, {}},
        {"LF CR ends one line", "A\n\rB\n\r", 80, {"A", "B"}},
        {"CR LF ends one line", "A\r\nB\r\n", 80, {"A", "B"}},
        {"lone LF", "A\nB\n", 80, {"A", "B"}},
        {"lone CR", "A\rB\r", 80, {"A", "B"}},
        {"blank lines between LF CR pairs", "A\n\r\n\r\n\rB", 80, {"A", "", "", "B"}},
        {"blank lines between CR LF pairs", "A\r\n\r\n\r\nB", 80, {"A", "", "", "B"}},
        {"LF LF is two line ends", "A\n\nB", 80, {"A", "", "B"}},
        {"CR CR is two line ends", "A\r\rB", 80, {"A", "", "B"}},
        {"LF CR then LF", "A\n\r\nB", 80, {"A", "", "B"}},
        {"CR LF then CR", "A\r\n\rB", 80, {"A", "", "B"}},
        {"the last line needs no line end", "A\n\rB", 80, {"A", "B"}},
        {"a line end alone is one empty line", "\n\r", 80, {""}},
        {"card header: empty first line", "\n\r    Product\n\r\n\r", 80, {"", "    Product", ""}},
        {"tab to column 8", "\tX", 80, {"        X"}},
        {"tab stops every 8 columns", "ab\tc\tdefghijk\tl", 80, {"ab      c       defghijk        l"}},
        {"tab at a stop advances a full stop", "12345678\tX", 80, {"12345678        X"}},
        {"tab columns restart on each line", "abc\n\r\tX", 80, {"abc", "        X"}},
        {"control characters print as blanks",
         std::string("a\0b\x01"
                     "c\x0c"
                     "d\x7f"
                     "e",
                     9),
         80,
         {"a b c d e"}},
        {"high bytes print as they are", "Z\xE9 \x80\xFF", 80, {"Z\xE9 \x80\xFF"}},
        {"trailing blanks are left off", "A   \t\n\r", 80, {"A"}},
        {"wraps at the row width", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"exactly full row makes no extra row", "abcd\n\refgh", 4, {"abcd", "efgh"}},
        {"exactly full at the end", "abcd", 4, {"abcd"}},
        {"blanks after a full row make no row", "abcd    \n\rX", 4, {"abcd", "X"}},
        {"tab crossing the row end continues", "abcdef\tX", 4, {"abcd", "ef", "X"}},
        // The tab at column 9 reaches column 16: the third row is all blank.
        {"tab columns count through wraps", "abcdefghi\tX", 5, {"abcde", "fghi", "", " X"}},
        {"wrapped row keeps its blanks", "ab  cd  ef", 4, {"ab", "cd", "ef"}},
        {"row of one column", "abc", 1, {"a", "b", "c"}},
    };
    for (const RowsCase& c : cases) {
        EXPECT_EQ(Rows(c.text, c.columns), c.expected) << c.what;
    }
}

TEST(PrintRows, RowsAreBoundedByTheBuffer) {
    // A row never exceeds what its buffer holds, whatever columns says.
    EXPECT_EQ(Rows("abcdefghij", 80, 5), Lines({"abcd", "efgh", "ij"}));
    EXPECT_EQ(Rows("abc", 0), Lines());
    EXPECT_EQ(Rows("abc", -3), Lines());
    CardRows rows;
    StartCardRows(&rows, NULL, 5);
    char row[8];
    long length = 7;
    EXPECT_EQ(NextCardRow(&rows, 4, row, sizeof row, &length), 0) << "no text";
    StartCardRows(&rows, "abc", 3);
    EXPECT_EQ(NextCardRow(&rows, 4, row, 0, &length), 0) << "no room";
}

TEST(PrintRows, ALargeTextOfTabsEnds) {
    // 64 KiB of tabs in one line: each expands to 8 blanks, and the whole
    // line is blank, so it makes one empty row.
    std::string tabs(65536, '\t');
    EXPECT_EQ(Rows(tabs, 80), Lines({""}));
    std::string text = tabs + "X";
    Lines rows = Rows(text, 80);
    ASSERT_EQ(rows.size(), 65536u * 8 / 80 + 1);
    EXPECT_EQ(rows.back(), std::string(65536 * 8 % 80, ' ') + "X");
}

struct TitleCase {
    std::string text;
    std::string expected;
};

TEST(PrintJobTitle, FirstVisibleLineOfTheText) {
    const TitleCase cases[] = {
        {"\n\r    Sample Product\n\r    Registration Information\n\r", "Registration card - Sample Product"},
        {"", "Registration card"},
        {"\n\r \t \n\r\r\n", "Registration card"},
        {"  Two   words\there  \n\rnext", "Registration card - Two words here"},
        {std::string("a\0b", 3), "Registration card - a b"},
        {"last line only", "Registration card - last line only"},
        {std::string(100, 'x'), "Registration card - " + std::string(DV_PRINT_TITLE_DETAIL_CHARS, 'x')},
        {"a" + std::string(DV_PRINT_TITLE_DETAIL_CHARS - 2, 'b') + " cd",
         "Registration card - a" + std::string(DV_PRINT_TITLE_DETAIL_CHARS - 2, 'b')},
    };
    for (const TitleCase& c : cases) {
        char title[128];
        long length = ComposeJobTitle(c.text.data(), c.text.size(), title, sizeof title);
        EXPECT_EQ(std::string(title), c.expected) << c.text;
        EXPECT_EQ(length, static_cast<long>(c.expected.size()));
    }
}

TEST(PrintJobTitle, BoundedToTheBuffer) {
    const std::string text = "\n\r    Sample Product\n\r";
    char title[32];
    memset(title, 'Z', sizeof title);
    ComposeJobTitle(text.data(), text.size(), title, 24);
    EXPECT_STREQ(title, "Registration card - Sam");
    EXPECT_EQ(title[24], 'Z');
    ComposeJobTitle(text.data(), text.size(), title, 21);
    EXPECT_STREQ(title, "Registration card") << "no separator without a word after it";
    ComposeJobTitle(text.data(), text.size(), title, 5);
    EXPECT_STREQ(title, "Regi");
    EXPECT_EQ(ComposeJobTitle(text.data(), text.size(), NULL, 0), 0);
}

// A4 at 300 dots per inch with a strip of 75 x 150 dots the printer cannot
// reach, as a PostScript printer reports it.
const PrintPage A4 = {2479, 3508, 75, 150, 2329, 3208, 300, 300};

TEST(PrintLayout, MarginsFromThePapersEdges) {
    PrintLayout layout;
    ASSERT_TRUE(LayOutPage(&A4, 54, 25, 49, 400, &layout));
    // 54 points are 225 dots, from the paper's edge.
    EXPECT_EQ(layout.left, 225 - 75);
    EXPECT_EQ(layout.top, 225 - 150);
    EXPECT_EQ(layout.lineHeight, 49);
    EXPECT_EQ(layout.columns, (2479 - 2 * 225) / 25);
    EXPECT_EQ(layout.rows, (3508 - 2 * 225) / 49);
    // The last row and column stay inside the margins.
    EXPECT_LE(75 + layout.left + layout.columns * 25, 2479 - 225);
    EXPECT_LE(150 + layout.top + layout.rows * 49, 3508 - 225);
}

TEST(PrintLayout, UnprintableStripWiderThanTheMargin) {
    PrintPage page = A4;
    page.offsetX = 300;  // a full inch at the left, and at the right
    page.printableWidth = 2479 - 600;
    PrintLayout layout;
    ASSERT_TRUE(LayOutPage(&page, 54, 25, 49, 400, &layout));
    EXPECT_EQ(layout.left, 0);
    EXPECT_EQ(layout.columns, (2479 - 600) / 25);
}

TEST(PrintLayout, PaperSizeNotReported) {
    PrintPage page = A4;
    page.physicalWidth = 0;
    page.physicalHeight = 0;
    PrintLayout layout;
    ASSERT_TRUE(LayOutPage(&page, 54, 25, 49, 400, &layout));
    EXPECT_EQ(layout.columns, (2329 + 150 - 2 * 225) / 25);
    EXPECT_EQ(layout.rows, (3208 + 300 - 2 * 225) / 49);
}

TEST(PrintLayout, ColumnsCappedAndNonsenseRefused) {
    PrintLayout layout;
    ASSERT_TRUE(LayOutPage(&A4, 54, 1, 49, 400, &layout));
    EXPECT_EQ(layout.columns, 400);
    EXPECT_FALSE(LayOutPage(&A4, 54, 0, 49, 400, &layout)) << "no character width";
    EXPECT_FALSE(LayOutPage(&A4, 54, 25, 0, 400, &layout)) << "no line height";
    EXPECT_FALSE(LayOutPage(&A4, 54, 3000, 49, 400, &layout)) << "not one column fits";
    EXPECT_FALSE(LayOutPage(&A4, 54, 25, 4000, 400, &layout)) << "not one row fits";
    EXPECT_FALSE(LayOutPage(&A4, 54 * 10, 25, 49, 400, &layout)) << "margins meet";
    PrintPage page = A4;
    page.dpiY = 0;
    EXPECT_FALSE(LayOutPage(&page, 54, 25, 49, 400, &layout)) << "no resolution";
    page = A4;
    page.printableHeight = -5;
    EXPECT_FALSE(LayOutPage(&page, 54, 25, 49, 400, &layout)) << "no printable area";
    EXPECT_FALSE(LayOutPage(NULL, 54, 25, 49, 400, &layout));
}

TEST(PrintCopyName, DateTimeAndNumber) {
    char name[64];
    ASSERT_TRUE(ComposeCopyName(name, sizeof name, 2026, 3, 7, 9, 5, 0, 1));
    EXPECT_STREQ(name, "card-20260307-090500-1.txt");
    ASSERT_TRUE(ComposeCopyName(name, sizeof name, 1999, 12, 31, 23, 59, 59, 9999));
    EXPECT_STREQ(name, "card-19991231-235959-9999.txt");
    ASSERT_TRUE(ComposeCopyName(name, sizeof name, 12345, 1, 1, 0, 0, 0, 10));
    EXPECT_STREQ(name, "card-123450101-000000-10.txt");
    const size_t fits = strlen("card-20260307-090500-1.txt") + 1;
    EXPECT_TRUE(ComposeCopyName(name, fits, 2026, 3, 7, 9, 5, 0, 1));
    memset(name, 'Z', sizeof name);
    EXPECT_FALSE(ComposeCopyName(name, fits - 1, 2026, 3, 7, 9, 5, 0, 1));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(name[fits - 1], 'Z') << "nothing written beyond the buffer";
    EXPECT_FALSE(ComposeCopyName(name, sizeof name, 2026, 3, 7, 9, 5, 0, -1));
}

}  // namespace
