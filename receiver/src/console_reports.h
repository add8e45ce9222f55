// What the console reads out of a store: the CSV of the list as filtered (in
// full, or only what may go to third parties) and the overview's counts.
#ifndef TALLYFORM_RECEIVER_CONSOLE_REPORTS_H
#define TALLYFORM_RECEIVER_CONSOLE_REPORTS_H

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "registration_query.h"
#include "survey_shares_text.h"

class RegistrationStore;

// "yes", "no" or "unknown".
const char* DisclosureText(int disclosure);

enum CsvExportKind {
    EXPORT_FULL = 0,        // every registration the filter selects
    EXPORT_THIRD_PARTY = 1  // only those whose disclosure answer is Yes
};

// CSV (RFC 4180): receipt, received, product, peer, disclose to third
// parties, then the line's fields under their names; newest first.
bool WriteConsoleCsv(RegistrationStore& store, const RegistrationFilter& filter, int kind, std::ostream& out,
                     std::string* error);

// The implicit copy of the array member names its loop variable __i0.
struct Overview {  // NOLINT(readability-identifier-naming)
    uint64_t registrations = 0;
    uint64_t withHardware = 0;               // those the shares count
    std::map<std::string, uint64_t> perDay;  // "2026-12-24" -> count
    std::map<std::string, uint64_t> perProduct;
    std::map<std::string, uint64_t> shares[SHARE_COUNT];
};

bool BuildOverview(RegistrationStore& store, Overview* overview, std::string* error);
// The same over the registrations a filter selects (the overview's time range).
bool BuildOverview(RegistrationStore& store, const RegistrationFilter& filter, Overview* overview,
                   std::string* error);

#endif
