// What the console asks of a store: a filter over the registrations (name,
// product, date range, consent, page), read from a request's parameters and
// turned into SQL whose every value is a bound parameter.
#ifndef TALLYFORM_RECEIVER_REGISTRATION_QUERY_H
#define TALLYFORM_RECEIVER_REGISTRATION_QUERY_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The answer to "may the maker pass the information on to third parties?".
// It comes beside the record (never inside its line) from senders that carry
// it; otherwise a received registration starts as unknown, and the maker
// records the answer from the printed card.
enum Disclosure { DISCLOSURE_UNKNOWN = 0, DISCLOSURE_YES = 1, DISCLOSURE_NO = 2 };

enum {
    FILTER_PAGE_SIZE_DEFAULT = 50,
    FILTER_PAGE_SIZE_MAX = 500,
    FILTER_TEXT_MAX = 64  // characters of a name or product searched for
};

// The list's orders: a column of the list, then the receipt to break ties.
enum RegistrationSort {
    SORT_RECEIPT = 0,  // the order received
    SORT_PRODUCT,
    SORT_FIRST_NAME,
    SORT_LAST_NAME,
    SORT_CITY,
    SORT_COUNTRY,
    SORT_DISCLOSURE,
    SORT_COUNT
};

// The name a sort goes by in a request ("receipt", "product", "first_name",
// ...), and back; -1 for a name that is none.
const char* RegistrationSortName(int sort);
int RegistrationSortByName(const std::string& name);

struct RegistrationFilter {
    std::string name;             // part of the first or last name, any case; empty: any
    std::string product;          // the sender's product identifier, in any case; empty: any
    uint32_t receipt = 0;         // only this registration; 0: any
    std::string fromDate;         // YYYY-MM-DD, received on or after; empty: no limit
    std::string toDate;           // YYYY-MM-DD, received on or before; empty: no limit
    bool thirdPartyOnly = false;  // only those whose answer was Yes
    int sort = SORT_RECEIPT;      // RegistrationSort
    bool ascending = false;       // newest (or Z) first unless set
    uint64_t offset = 0;          // rows skipped (the page's start)
    uint64_t limit = 0;           // rows of the page; 0: all
};

// Reads a filter from request parameters: name, product, from, to, page (from
// 1), per-page, sort (a RegistrationSortName) and order (asc or desc). False with a reason for a value out of form; paged false
// reads no page (every row: exports).
bool ParseRegistrationFilter(const std::multimap<std::string, std::string>& params, bool paged,
                             RegistrationFilter* filter, std::string* error);

// Whether text is a date YYYY-MM-DD of the Gregorian calendar.
bool IsIsoDate(const std::string& text);

// A bound value: text or a whole number.
struct SqlValue {
    bool isInteger = false;
    std::string text;
    int64_t integer = 0;
};

struct SqlQuery {
    std::string text;
    std::vector<SqlValue> params;  // in placeholder order
};

struct StoreDialect;  // the engine's words (store_schema.h)

// SELECT of the columns registration rows are read with (receipt, received,
// product, peer, record, disclose, the line's fields, then disclose_source and
// disclose_at) in the filter's order (newest first unless told otherwise),
// one page.
SqlQuery BuildFindQuery(const RegistrationFilter& filter, const StoreDialect& dialect);
// SELECT COUNT(*) of the rows the filter selects, on all pages.
SqlQuery BuildCountQuery(const RegistrationFilter& filter, const StoreDialect& dialect);
// The column list rows are read with, as BuildFindQuery selects them.
std::string RegistrationColumns();

// The filter applied in memory to one registration's values (the same rule
// as the SQL; for stores without a query engine).
bool FilterMatches(const RegistrationFilter& filter, uint32_t receipt, const std::string& received,
                   const std::string& product, const std::string& firstName, const std::string& lastName,
                   int disclosure);

// The value a registration sorts by in memory, as the SQL orders it: text
// in lower case, the disclosure answer as its number; receipt order is the
// tie-break the caller adds.
std::string SortValue(int sort, const std::string& product, const std::vector<std::string>& fields,
                      int disclosure);

#endif
