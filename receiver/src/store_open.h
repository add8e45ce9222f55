// Opens the store a database setting names: a PostgreSQL database for a
// postgresql:// address, else a SQLite file.
#ifndef TALLYFORM_RECEIVER_STORE_OPEN_H
#define TALLYFORM_RECEIVER_STORE_OPEN_H

#include <memory>
#include <string>

#include "registration_store.h"

// create: a missing SQLite file is made (PostgreSQL databases must exist;
// their tables are made either way). connections: statements one
// PostgreSQL store runs at once.
std::unique_ptr<RegistrationStore> OpenRegistrationStore(const std::string& database, bool create,
                                                         int connections, std::string* error);

#endif
