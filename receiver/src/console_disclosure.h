// The disclosure answer on the console's record page: what the player (or
// the maker) answered, the form with which the maker records the answer of a
// mailed card, and the trail of the maker's changes.
#ifndef TALLYFORM_RECEIVER_CONSOLE_DISCLOSURE_H
#define TALLYFORM_RECEIVER_CONSOLE_DISCLOSURE_H

#include <string>
#include <vector>

#include "registration_store.h"

class EventLog;

// The path the record page's form posts to.
extern const char kDisclosureFormPath[];   // "/record/disclosure"

// "Yes", "No" or "No answer (not shared)", with where it came from: "from
// the player" or "typed in by the maker".
std::string DisclosureLabel(int disclosure, const std::string& source);

// The record page's section: the answer, its source and time, the form
// (answer yes, no or unknown) and the audit rows, every value escaped.
std::string DisclosureSectionHtml(const StoredRegistration& r, const std::vector<AuditEntry>& trail);

// What a post of the form did.
struct DisclosureFormResult {
    int status = 400;       // 303 done (then receipt is set), 400 bad form, 404 no such receipt,
                            // 500 the store failed
    uint32_t receipt = 0;
    std::string message;    // why, for a status other than 303
};

// Reads the form's body (receipt=N&answer=yes|no|unknown) and records the
// answer as the maker's, with actor "console:<client address>" in the audit
// trail and a line in the log.
DisclosureFormResult ApplyDisclosureForm(RegistrationStore& store, EventLog& log, const std::string& body,
                                         const std::string& clientAddress);

#endif
