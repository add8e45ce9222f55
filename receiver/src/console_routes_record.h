// The routes of one registration: its page (every field, the coded ones in
// words, its neighbours in the list), its one-person CSV, and its deletion
// on a player's request, confirmed on a page of its own.
#ifndef TALLYFORM_RECEIVER_CONSOLE_ROUTES_RECORD_H
#define TALLYFORM_RECEIVER_CONSOLE_ROUTES_RECORD_H

#include <string>

#include "console_pages.h"

class EventLog;
class RegistrationStore;

// GET /record?receipt=N plus the list's context; formToken goes into the
// page's disclosure form.
ConsoleReply RecordRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params,
                         const std::string& formToken);
// GET /record.csv?receipt=N: that registration alone, as the full export writes it.
ConsoleReply RecordCsvRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params);
// GET /record/delete?receipt=N: the confirmation, its form carrying formToken.
ConsoleReply DeleteConfirmRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& params,
                                const std::string& formToken);
// POST /record/disclosure (form: receipt, answer yes|no|unknown, token): the
// maker's answer for a mailed card, kept with an audit row by actor; back to
// the record's page.
ConsoleReply DisclosureRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& form,
                             bool formTokenOk, const std::string& actor);
// POST /record/delete (form: receipt, token, the list's context). formTokenOk:
// whether the form's token is the session's. actor: "console:<address>".
ConsoleReply DeleteRoute(RegistrationStore& store, EventLog& log, const ConsoleParams& form, bool formTokenOk,
                         const std::string& actor);

#endif
