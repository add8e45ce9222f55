// The six required fields of a record filled in as a user in Springfield
// would, so that no form asks for one of them.
#ifndef TALLYFORM_TESTS_REQUIRED_FIELDS_H
#define TALLYFORM_TESTS_REQUIRED_FIELDS_H

#include "fixed_text.h"
#include "record/reg_record.h"

inline void FillRequiredFields(RegRecord* r) {
    Put(r->firstName, "Anne");
    Put(r->lastName, "Smith");
    Put(r->address, "12 Main St");
    Put(r->city, "Springfield");
    Put(r->state, "IL");
    Put(r->zip, "62701");
}

#endif
