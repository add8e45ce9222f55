// The console's filter: parsing it and building its SQL.
#include "registration_query.h"

#include "protocol/record_fields_text.h"
#include "store_schema.h"

namespace {

// Turns request parameters into a checked filter, then the filter into SQL for one page of rows or
// for the count over all pages. Values pass through a builder that keeps each one and hands back
// its numbered placeholder, so no text from a request enters the SQL itself. The same filter can
// also be tested and sorted on in memory. The two ways state the same rules twice, so a change to
// one needs the same change in the other.
bool AllDigits(const std::string& s) {
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Parses a whole number from 1 to max (at most nine digits).
bool ParseCount(const std::string& text, uint64_t max, uint64_t* value) {
    // With nine digits at most, the number is no more than 999999999, so stoull cannot throw; an
    // empty text is refused too. On failure *value keeps what it held.
    if (!AllDigits(text) || text.size() > 9) {
        return false;
    }
    uint64_t v = std::stoull(text);
    if (v < 1 || v > max) {
        return false;
    }
    *value = v;
    return true;
}

// Changes A to Z only, whatever the locale; the bytes of multi-byte UTF-8 characters pass through
// as they are.
std::string LowerAscii(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// A LIKE pattern that matches text anywhere, its own % _ and \ taken literally.
std::string ContainsPattern(const std::string& text) {
    // "50%" becomes "%50\%%": the outer signs match any text around it, the escaped one only a
    // real percent sign. It works only with the ESCAPE clause beside each LIKE.
    std::string p = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') {
            p += '\\';
        }
        p += c;
    }
    return p + "%";
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", two bytes long,
// counts as one character.
size_t Utf8Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

// Gathers the bound values of one query. Text and Integer append the value first and then name its
// placeholder by the new count, so numbering starts at 1 and follows the order of the calls. The
// dialect is held by reference and must outlive the builder.
class Builder {
public:
    explicit Builder(const StoreDialect& engine) : dialect(engine) {}

    std::string Text(const std::string& value) {
        SqlValue v;
        v.text = value;
        query.params.push_back(v);
        return Placeholder();
    }
    std::string Integer(int64_t value) {
        SqlValue v;
        v.isInteger = true;
        v.integer = value;
        query.params.push_back(v);
        return Placeholder();
    }
    SqlQuery& Query() { return query; }

private:
    std::string Placeholder() const { return dialect.placeholder + std::to_string(query.params.size()); }

    const StoreDialect& dialect;
    SqlQuery query;
};

// " WHERE ..." for the filter, or nothing; its values bound through b.
std::string WhereClause(const RegistrationFilter& f, Builder* b) {
    std::vector<std::string> terms;
    if (!f.name.empty()) {
        // The pattern is lowered here and the columns by lower() in the SQL, so case is ignored on
        // both sides. It is bound three times, once for each placeholder below.
        std::string pattern = ContainsPattern(LowerAscii(f.name));
        std::string first = b->Text(pattern);
        std::string last = b->Text(pattern);
        std::string both = b->Text(pattern);
        // The third test finds a search that runs across both names: "ann le" is in neither "Ann"
        // nor "Lee", but it is in "ann lee".
        terms.push_back("(lower(first_name) LIKE " + first + " ESCAPE '\\' OR lower(last_name) LIKE " + last +
                        " ESCAPE '\\' OR lower(first_name || ' ' || last_name) LIKE " + both +
                        " ESCAPE '\\')");
    }
    if (!f.product.empty()) {
        terms.push_back("lower(product) = lower(" + b->Text(f.product) + ")");
    }
    if (f.receipt != 0) {
        terms.push_back("receipt = " + b->Integer(f.receipt));
    }
    if (!f.fromDate.empty()) {
        // Received times are text of one fixed form, year first, so comparing them as text
        // compares them in time. Both limits are inclusive: the first and last second of the days
        // named.
        terms.push_back("received >= " + b->Text(f.fromDate + "T00:00:00Z"));
    }
    if (!f.toDate.empty()) {
        terms.push_back("received <= " + b->Text(f.toDate + "T23:59:59Z"));
    }
    if (f.thirdPartyOnly) {
        terms.push_back("disclose = " + b->Integer(DISCLOSURE_YES));
    }
    std::string where;
    for (size_t i = 0; i < terms.size(); ++i) {
        where += (i == 0 ? " WHERE " : " AND ") + terms[i];
    }
    return where;
}

// The column each order sorts by (receipt alone for SORT_RECEIPT) and the
// field it is read from in memory (0: none).
struct SortColumn {
    const char* name;
    const char* column;
    int field;
};
// Indexed by RegistrationSort, so the rows must stay in the enum's order. The field numbers count
// from 1: last_name is field 3, which is fields[2].
const SortColumn SortColumns[SORT_COUNT] = {
    {.name = "receipt", .column = "", .field = 0},
    {.name = "product", .column = "product", .field = 0},
    {.name = "first_name", .column = "first_name", .field = 2},
    {.name = "last_name", .column = "last_name", .field = 3},
    {.name = "city", .column = "city", .field = 5},
    {.name = "country", .column = "country", .field = 8},
    {.name = "disclosure", .column = "disclose", .field = 0},
};

// The direction applies to the receipt as well, so descending order also puts the newer of two
// equal rows first. As receipts differ, the order is total and pages neither repeat nor drop rows
// of an unchanged table. A sort out of range falls back to the receipt alone.
std::string OrderClause(const RegistrationFilter& f, const StoreDialect& dialect) {
    const char* direction = f.ascending ? " ASC" : " DESC";
    std::string order = " ORDER BY ";
    if (f.sort > SORT_RECEIPT && f.sort < SORT_COUNT) {
        if (f.sort == SORT_DISCLOSURE) {
            order += std::string("disclose") + direction + ", ";
        } else {
            // Byte order of the lower-case text on both engines.
            order += std::string("lower(") + SortColumns[f.sort].column + ")" + dialect.byteOrder +
                     direction + ", ";
        }
    }
    return order + "receipt" + direction;
}

}  // namespace

const char* RegistrationSortName(int sort) {
    return sort >= 0 && sort < SORT_COUNT ? SortColumns[sort].name : "";
}

int RegistrationSortByName(const std::string& name) {
    for (int i = 0; i < SORT_COUNT; ++i) {
        if (name == SortColumns[i].name) {
            return i;
        }
    }
    // The time received sorts as the receipt does.
    return name == "received" ? SORT_RECEIPT : -1;
}

// Gives an empty string for the receipt order, so all rows tie and the caller's tie-break decides.
// A record too short to have the field also gives an empty string, which sorts before any other
// text.
std::string SortValue(int sort, const std::string& product, const std::vector<std::string>& fields,
                      int disclosure) {
    if (sort == SORT_PRODUCT) {
        return LowerAscii(product);
    }
    if (sort == SORT_DISCLOSURE) {
        // The answers are 0, 1 and 2, single digits, so their order as text is their order as
        // numbers.
        return std::to_string(disclosure);
    }
    size_t field =
        sort > SORT_RECEIPT && sort < SORT_COUNT ? static_cast<size_t>(SortColumns[sort].field) : 0;
    return field > 0 && field <= fields.size() ? LowerAscii(fields[field - 1]) : std::string();
}

bool IsIsoDate(const std::string& t) {
    // The length is tested first, so that t[4] and t[7] exist, and the digits before the
    // conversions below, so that stoi cannot throw.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !AllDigits(t.substr(0, 4)) ||
        !AllDigits(t.substr(5, 2)) || !AllDigits(t.substr(8, 2))) {
        return false;
    }
    int year = std::stoi(t.substr(0, 4));
    int month = std::stoi(t.substr(5, 2));
    int day = std::stoi(t.substr(8, 2));
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // 2024 and 2000 are leap years, 1900 is not; 2023-02-29 fails because February then has 28
    // days.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= days;
}

// Fills a local filter and copies it out only when every value has passed, so a refusal leaves
// *filter untouched. When a name, date or other key is repeated, the last one in the map wins.
bool ParseRegistrationFilter(const std::multimap<std::string, std::string>& params, bool paged,
                             RegistrationFilter* filter, std::string* error) {
    RegistrationFilter f;
    uint64_t page = 1;
    uint64_t perPage = FILTER_PAGE_SIZE_DEFAULT;
    for (const auto& p : params) {
        const std::string& key = p.first;
        const std::string& value = p.second;
        if (key == "name" || key == "product") {
            if (Utf8Characters(value) > FILTER_TEXT_MAX) {
                *error = key + " is longer than " + std::to_string(FILTER_TEXT_MAX) + " characters";
                return false;
            }
            (key == "name" ? f.name : f.product) = value;
        } else if (key == "from" || key == "to") {
            // An empty date is accepted and means no limit on that side.
            if (!value.empty() && !IsIsoDate(value)) {
                *error = key + " must be a date YYYY-MM-DD";
                return false;
            }
            (key == "from" ? f.fromDate : f.toDate) = value;
        } else if (key == "page") {
            // The cap keeps the offset small: the last page at 500 rows each starts at
            // 49999999500, which fits the signed 64-bit value it is bound as.
            if (!ParseCount(value, 100000000, &page)) {
                *error = "page must be a whole number from 1";
                return false;
            }
        } else if (key == "sort") {
            int sort = RegistrationSortByName(value);
            if (sort < 0) {
                *error = "sort must be one of the list's columns";
                return false;
            }
            f.sort = sort;
        } else if (key == "order") {
            if (value != "asc" && value != "desc") {
                *error = "order must be asc or desc";
                return false;
            }
            f.ascending = value == "asc";
        } else if (key == "per-page") {
            if (!ParseCount(value, FILTER_PAGE_SIZE_MAX, &perPage)) {
                *error = "per-page must be from 1 to " + std::to_string(FILTER_PAGE_SIZE_MAX);
                return false;
            }
        }
        // Other parameters (the export's kind, a cache breaker) are not the filter's.
    }
    // Worked out after the loop, since it needs both numbers: page 3 at 50 a page skips 100 rows.
    // Without paging, page and per-page are still checked, but limit stays 0, meaning all rows.
    if (paged) {
        f.limit = perPage;
        f.offset = (page - 1) * perPage;
    }
    *filter = f;
    return true;
}

// The record's fields start at column 6, counting from 0, and the two disclosure details follow
// them; code that reads rows by position depends on this order.
std::string RegistrationColumns() {
    std::string s = "receipt, received, product, peer, record, disclose";
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        s += ", ";
        s += RecordFields[i].column;
    }
    return s + ", disclose_source, disclose_at";
}

SqlQuery BuildFindQuery(const RegistrationFilter& filter, const StoreDialect& dialect) {
    Builder b(dialect);
    std::string text = "SELECT " + RegistrationColumns() + " FROM registrations" + WhereClause(filter, &b) +
                       OrderClause(filter, dialect);
    // LIMIT and OFFSET are bound after the WHERE values, in two statements, so their placeholders
    // take the next two numbers in that order.
    if (filter.limit > 0) {
        text += " LIMIT " + b.Integer(static_cast<int64_t>(filter.limit));
        text += " OFFSET " + b.Integer(static_cast<int64_t>(filter.offset));
    }
    b.Query().text = text;
    return b.Query();
}

SqlQuery BuildCountQuery(const RegistrationFilter& filter, const StoreDialect& dialect) {
    Builder b(dialect);
    // Uses the same WHERE as the page query but no order or limit, so the count covers every page.
    std::string where = WhereClause(filter, &b);
    b.Query().text = "SELECT COUNT(*) FROM registrations" + where;
    return b.Query();
}

// Repeats WhereClause test by test. The name is sought as a plain substring, so % and _ need no
// escaping here.
bool FilterMatches(const RegistrationFilter& f, uint32_t receipt, const std::string& received,
                   const std::string& product, const std::string& firstName, const std::string& lastName,
                   int disclosure) {
    if (!f.name.empty()) {
        std::string needle = LowerAscii(f.name);
        bool found = LowerAscii(firstName).find(needle) != std::string::npos ||
                     LowerAscii(lastName).find(needle) != std::string::npos ||
                     LowerAscii(firstName + " " + lastName).find(needle) != std::string::npos;
        if (!found) {
            return false;
        }
    }
    if (!f.product.empty() && LowerAscii(product) != LowerAscii(f.product)) {
        return false;
    }
    if (f.receipt != 0 && receipt != f.receipt) {
        return false;
    }
    if (!f.fromDate.empty() && received < f.fromDate + "T00:00:00Z") {
        return false;
    }
    if (!f.toDate.empty() && received > f.toDate + "T23:59:59Z") {
        return false;
    }
    return !f.thirdPartyOnly || disclosure == DISCLOSURE_YES;
}
