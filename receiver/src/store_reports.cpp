// The list table and the CSV export.
#include "store_reports.h"

#include <vector>

#include "csv_text.h"
#include "protocol/record_fields_text.h"
#include "registration_store.h"

namespace {

// Turns the stored registrations into text, as an aligned table or as CSV. The table is gathered
// whole in memory first, since a column's width is known only after the last row; the export
// writes each row as the store hands it over and keeps none. Both read through the store's List
// with a callback per registration and take their field headers from RecordFields. The helpers
// count and cut UTF-8 by character instead of by byte, which keeps the columns straight for
// accented text.
const size_t CellMax = 24;  // characters of a table cell; longer ones are cut

// Characters of UTF-8 text (bytes that do not continue a sequence).
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

std::string Cut(const std::string& s) {
    // A text of exactly 24 characters passes whole. A longer one keeps its first 23 and ends in
    // "~", so a cell is at most 24 characters wide.
    if (Characters(s) <= CellMax) {
        return s;
    }
    std::string out;
    size_t n = 0;
    for (unsigned char c : s) {
        // Stops at the first byte of character 24, when the continuation bytes of character 23 are
        // already copied; no sequence is split.
        if ((c & 0xC0) != 0x80 && ++n == CellMax) {
            break;
        }
        out += static_cast<char>(c);
    }
    return out + "~";
}

}  // namespace

bool WriteRegistrationTable(RegistrationStore& store, std::ostream& out, std::string* error) {
    // Fields shown besides the receipt, time, product and peer.
    static const int shown[] = {1, 2, 3, 5, 8};
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header = {"receipt", "received", "product", "peer"};
    // The numbers in shown count from 1, the array from 0: field 8 is RecordFields[7].
    for (int f : shown) {
        header.push_back(RecordFields[f - 1].name);
    }
    rows.push_back(header);
    bool ok = store.List(
        0,
        [&rows](const StoredRegistration& r) {
            std::vector<std::string> row = {std::to_string(r.receipt), r.received, r.product, r.peer};
            for (int f : shown) {
                row.push_back(Cut(r.fields[f - 1]));
            }
            rows.push_back(row);
            return true;
        },
        error);
    // Nothing has gone to out yet, so a failed read prints no partial table.
    if (!ok) {
        return false;
    }
    std::vector<size_t> widths(header.size(), 0);
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], Characters(row[i]));
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (size_t i = 0; i < rows[r].size(); ++i) {
            std::string cell = rows[r][i];
            // The last column gets no padding, so lines carry no trailing blanks. The subtraction
            // cannot wrap, because widths[i] is the largest count in that column, header included.
            if (i + 1 < rows[r].size()) {
                cell += std::string(widths[i] - Characters(cell) + 2, ' ');
            }
            line += cell;
        }
        out << line << "\n";
    }
    // The header is one of the rows: two rows mean one registration, and an empty store prints "0
    // registrations".
    out << (rows.size() - 1) << (rows.size() == 2 ? " registration\n" : " registrations\n");
    return true;
}

bool ExportRegistrationsCsv(RegistrationStore& store, std::ostream& out, std::string* error) {
    std::vector<std::string> header = {"receipt", "received", "product", "peer"};
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        header.push_back(RecordFields[i].name);
    }
    // The disclosure answer after the fields, so that the fields keep their
    // columns.
    header.insert(header.end(), {"disclose to third parties", "disclosure source", "disclosure time"});
    out << CsvRow(header);
    bool ok = store.List(
        0,
        [&out](const StoredRegistration& r) {
            std::vector<std::string> row = {std::to_string(r.receipt), r.received, r.product, r.peer};
            row.insert(row.end(), r.fields.begin(), r.fields.end());
            // Fills up a record with too few fields with empty cells, so that the three disclosure
            // cells stay under their headers.
            row.resize(4 + RECORD_FIELD_COUNT);
            row.insert(row.end(), {DisclosureWord(r.disclosure), r.discloseSource, r.discloseAt});
            out << CsvRow(row);
            return static_cast<bool>(out);
        },
        error);
    // A store error keeps its own message; the stream's state decides only when the read itself
    // went through.
    if (ok && !out) {
        *error = "writing the export failed";
        return false;
    }
    return ok;
}
