// The store's console queries for stores that only list: filtered in memory.
#include "registration_store.h"

#include <algorithm>

// Gives default answers for stores that implement only storing one record and listing. Batches are
// stored one by one, while searches and single look-ups are built on List, with filter, sort and
// page applied in memory. Changing an answer and deleting are refused with a reason until a store
// overrides them. The helpers at the end fix how disclosure answers and deletions are written
// down.
void RegistrationStore::StoreBatch(const std::vector<IncomingRecord>& records,
                                   std::vector<StoreOutcome>* outcomes) {
    // Emptied first, so that outcome i belongs to record i even when the caller reuses the vector.
    outcomes->clear();
    for (const IncomingRecord& r : records) {
        outcomes->push_back(Store(r));
    }
}

bool RegistrationStore::Find(const RegistrationFilter& filter,
                             const std::function<bool(const StoredRegistration&)>& each, uint64_t* total,
                             std::string* error) {
    std::vector<StoredRegistration> rows;
    bool ok = List(
        0,
        [&](const StoredRegistration& r) {
            // Fields 2 and 3 are the first and last name; a record too short to have them is
            // matched with empty names.
            if (FilterMatches(filter, r.receipt, r.received, r.product,
                              r.fields.size() > 1 ? r.fields[1] : "", r.fields.size() > 2 ? r.fields[2] : "",
                              r.disclosure)) {
                rows.push_back(r);
            }
            // Reads on after a row that does not match; false would end the listing.
            return true;
        },
        error);
    if (!ok) {
        return false;
    }
    // The filter's order, receipts breaking ties, as the SQL sorts.
    std::stable_sort(rows.begin(), rows.end(),
                     [&filter](const StoredRegistration& a, const StoredRegistration& b) {
                         std::string ka = SortValue(filter.sort, a.product, a.fields, a.disclosure);
                         std::string kb = SortValue(filter.sort, b.product, b.fields, b.disclosure);
                         if (ka != kb) {
                             return filter.ascending ? ka < kb : kb < ka;
                         }
                         // Swapping the operands reverses the order and keeps the comparison
                         // strict, as the sort requires; negating it would make equal rows each
                         // come before the other.
                         return filter.ascending ? a.receipt < b.receipt : b.receipt < a.receipt;
                     });
    // Counted before the page is cut, so it covers all pages.
    if (total != nullptr) {
        *total = rows.size();
    }
    // With 120 rows, offset 100 and limit 50, end is 120 and 20 rows are passed on; from offset
    // 150 the loop does not run.
    uint64_t end =
        filter.limit == 0 ? rows.size() : std::min<uint64_t>(rows.size(), filter.offset + filter.limit);
    for (uint64_t i = filter.offset; i < end; ++i) {
        // A caller that stops early still gets true: only a failed listing is an error.
        if (!each(rows[i])) {
            break;
        }
    }
    return true;
}

bool RegistrationStore::Get(uint32_t receipt, StoredRegistration* out, bool* found, std::string* error) {
    *found = false;
    // Listing starts at the receipt asked for and stops after one row. With receipts 4 and 6
    // stored, asking for 5 meets 6, so found stays false though the call succeeds.
    return List(
        receipt,
        [&](const StoredRegistration& r) {
            if (r.receipt == receipt) {
                *out = r;
                *found = true;
            }
            return false;
        },
        error);
}

const char DiscloseSourcePlayer[] = "player";
const char DiscloseSourceMaker[] = "maker";

const char* DisclosureWord(int disclosure) {
    switch (disclosure) {
        case DISCLOSURE_YES:
            return "yes";
        case DISCLOSURE_NO:
            return "no";
        default:
            return "unknown";
    }
}

namespace {

DisclosureColumns AnswerFrom(int disclosure, const char* source, const std::string& at) {
    DisclosureColumns c;
    // Source and time are set only along with a yes or no; any other value leaves all three at "no
    // answer".
    if (disclosure == DISCLOSURE_YES || disclosure == DISCLOSURE_NO) {
        c.disclosure = disclosure;
        c.source = source;
        c.at = at;
    }
    return c;
}

}  // namespace

DisclosureColumns PlayerDisclosure(int disclosure, const std::string& received) {
    return AnswerFrom(disclosure, DiscloseSourcePlayer, received);
}

DisclosureColumns MakerDisclosure(int disclosure, const std::string& now) {
    return AnswerFrom(disclosure, DiscloseSourceMaker, now);
}

bool RegistrationStore::SetDisclosure(uint32_t, int, const std::string&, bool* found, std::string* error) {
    *found = false;
    *error = "this store cannot record the disclosure answer";
    return false;
}

bool RegistrationStore::AuditTrail(uint32_t, std::vector<AuditEntry>* out, std::string*) {
    out->clear();
    return true;
}

bool RegistrationStore::Delete(uint32_t, const std::string&, const std::string&, bool* found,
                               std::string* error) {
    *found = false;
    *error = "this store cannot delete a registration";
    return false;
}

std::string DeletedDetail(const StoredRegistration& r) { return r.product + " received " + r.received; }
