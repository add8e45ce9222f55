// CSV as RFC 4180 writes it: a field holding a comma, a quote, CR or LF is
// put in quotes with its quotes doubled; rows end in CR LF.
#ifndef TALLYFORM_RECEIVER_CSV_TEXT_H
#define TALLYFORM_RECEIVER_CSV_TEXT_H

#include <string>
#include <vector>

std::string CsvField(const std::string& value);
std::string CsvRow(const std::vector<std::string>& values);

// A value as a spreadsheet may safely open it: one that begins with = + - @,
// a tab or CR (which a spreadsheet would read as a formula) gets a leading
// apostrophe, which spreadsheets take as "text follows" and do not show.
std::string SpreadsheetSafe(const std::string& value);

#endif
