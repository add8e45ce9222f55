// The console's CSV export and overview.
#include "console_reports.h"

#include <vector>

#include "csv_text.h"
#include "protocol/record_fields_text.h"
#include "registration_store.h"

// Reads a store in one pass and turns the registrations a filter selects into CSV text or into
// counts. WriteConsoleCsv and BuildOverview both work on a copy of the filter with offset and
// limit cleared, so a paged list still yields all its matches, and both hand Find a callback that
// returns false to stop. BuildOverview sets its result only on success; the CSV goes straight to
// the stream, so a failed export may leave a part written.
const char* DisclosureText(int disclosure) { return DisclosureWord(disclosure); }

bool WriteConsoleCsv(RegistrationStore& store, const RegistrationFilter& filter, int kind, std::ostream& out,
                     std::string* error) {
    RegistrationFilter f = filter;
    f.offset = 0;
    f.limit = 0;
    const bool thirdParty = kind == EXPORT_THIRD_PARTY;
    // The flag is only ever set, not cleared: a filter that already asks for it keeps it in a full
    // export too.
    if (thirdParty) {
        f.thirdPartyOnly = true;
    }
    std::vector<std::string> header = {"receipt", "received", "product", "peer", "disclose to third parties"};
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        header.push_back(RecordFields[i].name);
    }
    out << CsvRow(header);
    bool ok = store.Find(
        f,
        [&](const StoredRegistration& r) {
            // Checked again row by row: nothing without a Yes leaves in the
            // third-party file, whatever the query returned.
            if (thirdParty && r.disclosure != DISCLOSURE_YES) {
                return true;
            }
            std::vector<std::string> row = {std::to_string(r.receipt), r.received, r.product, r.peer,
                                            DisclosureText(r.disclosure)};
            row.insert(row.end(), r.fields.begin(), r.fields.end());
            // Pads short records with empty cells and cuts long ones, so each row has as many
            // columns as the header.
            row.resize(header.size());
            // Player-sent text opened in a spreadsheet must not run as a formula;
            // the stored values stay as they came.
            for (std::string& cell : row) {
                cell = SpreadsheetSafe(cell);
            }
            out << CsvRow(row);
            // A broken stream ends the scan early.
            return static_cast<bool>(out);
        },
        nullptr, error);
    // Find can succeed although the stream has failed, for instance when only the header was
    // written.
    if (ok && !out) {
        *error = "writing the export failed";
        return false;
    }
    return ok;
}

bool BuildOverview(RegistrationStore& store, Overview* overview, std::string* error) {
    return BuildOverview(store, RegistrationFilter(), overview, error);
}

bool BuildOverview(RegistrationStore& store, const RegistrationFilter& filter, Overview* overview,
                   std::string* error) {
    Overview o;
    RegistrationFilter all = filter;
    all.offset = 0;
    all.limit = 0;
    bool ok = store.Find(
        all,
        [&o](const StoredRegistration& r) {
            ++o.registrations;
            // The first ten characters of the time are its day, as 2026-12-24.
            ++o.perDay[r.received.substr(0, 10)];
            ++o.perProduct[r.product];
            // Each counted registration adds one label to each share, so a share's counts sum to
            // withHardware.
            if (HardwareIncluded(r.fields)) {
                ++o.withHardware;
                for (int s = 0; s < SHARE_COUNT; ++s) {
                    ++o.shares[s][SurveyLabel(s, r.fields)];
                }
            }
            return true;
        },
        nullptr, error);
    if (ok) {
        *overview = o;
    }
    return ok;
}
