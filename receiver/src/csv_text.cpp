// RFC 4180 quoting.
#include "csv_text.h"

// Turns values into CSV text, with CsvRow joining what CsvField makes of each.
std::string CsvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') {
            // Doubles the quote, so a"b is written "a""b".
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvRow(const std::vector<std::string>& values) {
    std::string row;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            row += ',';
        }
        row += CsvField(values[i]);
    }
    // An empty list still gives a line end.
    return row + "\r\n";
}

std::string SpreadsheetSafe(const std::string& value) {
    if (!value.empty() && std::string("=+-@\t\r").find(value[0]) != std::string::npos) {
        return "'" + value;
    }
    return value;
}
