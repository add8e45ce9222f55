// The disclosure answer on the console's record page: what the player (or
// the maker) answered, the form with which the maker records the answer of a
// mailed card, and the trail of the maker's changes.
#ifndef TALLYFORM_RECEIVER_CONSOLE_DISCLOSURE_H
#define TALLYFORM_RECEIVER_CONSOLE_DISCLOSURE_H

#include <string>
#include <vector>

#include "registration_store.h"

// The path the record page's form posts to.
extern const char DisclosureFormPath[];  // "/record/disclosure"

// "Yes", "No" or "No answer (not shared)", with where it came from: "from
// the player" or "typed in by the maker".
std::string DisclosureLabel(int disclosure, const std::string& source);

// The record page's section: the answer, its source and time, the form
// (answer yes, no or unknown, carrying the session's formToken) and the
// audit rows, every value escaped.
std::string DisclosureSectionHtml(const StoredRegistration& r, const std::vector<AuditEntry>& trail,
                                  const std::string& formToken);

// The form's answer: "yes", "no" or "unknown" (No answer). False for
// anything else.
bool ParseDisclosureAnswer(const std::string& text, int* disclosure);

#endif
