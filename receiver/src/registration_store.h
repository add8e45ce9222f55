// Where the receiver keeps registrations. One small interface, so that a
// second database engine plugs in beside SQLite.
#ifndef TALLYFORM_RECEIVER_REGISTRATION_STORE_H
#define TALLYFORM_RECEIVER_REGISTRATION_STORE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "registration_query.h"

// A record that passed its check, as it came in.
struct IncomingRecord {
    const char* bytes;  // the whole record line, CR LF included
    size_t length;
    std::string product;                  // the product identifier the sender logged on with
    std::string peer;                     // "address:port" of the sender
    std::string received;                 // UTC, ISO 8601: 2026-12-24T03:10:07Z
    int disclosure = DISCLOSURE_UNKNOWN;  // the player's answer that came with it (Disclosure)
};

enum StoreResult {
    STORE_NEW = 0,        // stored now under a new receipt
    STORE_DUPLICATE = 1,  // the same bytes were stored before; their receipt
    STORE_FAILED = 2      // not stored; error says why
};

struct StoreOutcome {
    int result = STORE_FAILED;
    uint32_t receipt = 0;
    std::string error;
};

// One stored registration. Fields are UTF-8 text; record keeps the exact bytes.
struct StoredRegistration {
    uint32_t receipt = 0;
    std::string received;
    std::string product;
    std::string peer;
    std::string record;
    std::vector<std::string> fields;      // the record line's fields, field 1 first
    int disclosure = DISCLOSURE_UNKNOWN;  // may it go to third parties (Disclosure)
    std::string discloseSource;           // "" no answer, "player" came with the record, "maker" typed in
    std::string discloseAt;               // when that answer was given, in the form of received
};

// One change the maker made to stored data, as the audit trail keeps it.
struct AuditEntry {
    std::string at;      // UTC, in the form of received
    std::string actor;   // "console:<client address>" or "cli"
    std::string action;  // "disclosure" or "delete"
    uint32_t receipt = 0;
    std::string detail;  // disclosure: the new answer; delete: product and received time
};

// Where the disclosure answers come from (the disclose_source column).
extern const char DiscloseSourcePlayer[];  // "player"
extern const char DiscloseSourceMaker[];   // "maker"

// "yes", "no" or "unknown": a Disclosure as the exports and the audit write it.
const char* DisclosureWord(int disclosure);

// The three disclosure columns of a row as the engines write them.
struct DisclosureColumns {
    int disclosure = DISCLOSURE_UNKNOWN;
    std::string source;  // kDiscloseSource*, or "" with no answer
    std::string at;
};
// The player's answer that came with a record received at received: yes or
// no from the player; anything else is no answer.
DisclosureColumns PlayerDisclosure(int disclosure, const std::string& received);
// The maker's answer given at now; unknown clears the answer.
DisclosureColumns MakerDisclosure(int disclosure, const std::string& now);

class RegistrationStore {
public:
    virtual ~RegistrationStore() {}
    // Keeps a record once by its content; safe to call from several threads.
    // Keeps a record once by its content; the player's answer that came with
    // it (record.disclosure) is kept with source "player" and the time
    // received; a repeat of stored bytes changes nothing of the stored row,
    // its answer included.
    virtual StoreOutcome Store(const IncomingRecord& record) = 0;
    // Keeps several records in one transaction, one commit for all:
    // (*outcomes)[i] tells of records[i]. The same bytes twice in one batch
    // are stored once, the second a duplicate of the first (the first one's
    // answer kept). This default stores them one by one.
    virtual void StoreBatch(const std::vector<IncomingRecord>& records, std::vector<StoreOutcome>* outcomes);
    // How many batches StoreBatch may take at once from several threads:
    // one for an engine with a single writer (SQLite).
    virtual int ConcurrentBatches() const { return 1; }
    // Calls each for every registration in receipt order, from fromReceipt
    // on, until it returns false. False with error when the reading failed.
    virtual bool List(uint32_t fromReceipt, const std::function<bool(const StoredRegistration&)>& each,
                      std::string* error) = 0;

    // The registrations a filter selects, newest first, its page only; total
    // (when not null) gets how many the filter selects on all pages. The
    // engines answer with one query; this default filters List's rows.
    virtual bool Find(const RegistrationFilter& filter,
                      const std::function<bool(const StoredRegistration&)>& each, uint64_t* total,
                      std::string* error);
    // One registration by its receipt; found false when there is none.
    virtual bool Get(uint32_t receipt, StoredRegistration* out, bool* found, std::string* error);
    // Records the maker's answer to the disclosure question for one
    // registration (from its printed card), with source "maker" and the time
    // now ("" and "" for unknown: no answer recorded), and an audit row with
    // actor, in one transaction.
    virtual bool SetDisclosure(uint32_t receipt, int disclosure, const std::string& actor, bool* found,
                               std::string* error);
    // The audit rows of one receipt, oldest first.
    virtual bool AuditTrail(uint32_t receipt, std::vector<AuditEntry>* out, std::string* error);
    // Erases one registration (a player's request) and leaves in its place
    // only an audit row: the time, who (actor), and the record's product and
    // time received, never personal data. Its receipt is never used again.
    virtual bool Delete(uint32_t receipt, const std::string& actor, const std::string& at, bool* found,
                        std::string* error);
};

// The audit row's detail for a deleted registration: "<product> received <time>".
std::string DeletedDetail(const StoredRegistration& r);

#endif
