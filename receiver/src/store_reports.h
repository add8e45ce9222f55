// What the maker reads out of a store: a table for the terminal and a CSV
// export of every registration.
#ifndef TALLYFORM_RECEIVER_STORE_REPORTS_H
#define TALLYFORM_RECEIVER_STORE_REPORTS_H

#include <ostream>
#include <string>

class RegistrationStore;

// A readable table: receipt, time, product, peer and the main fields.
bool WriteRegistrationTable(RegistrationStore& store, std::ostream& out, std::string* error);

// CSV: a header row (receipt, received, product, peer, the line's field names,
// then the disclosure answer, its source and time), then one row per
// registration in receipt order, UTF-8.
bool ExportRegistrationsCsv(RegistrationStore& store, std::ostream& out, std::string* error);

#endif
