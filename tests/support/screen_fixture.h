// What a test of a screen starts from, in the programs that link the
// system's code: a record as the flow hands it over, empty (the templates
// are taken from moduleInstance, which the test program set to itself), and
// the window that owns the screen. Mixed into a test fixture (testing::Test or TestWithParam).
#ifndef TALLYFORM_TESTS_SCREEN_FIXTURE_H
#define TALLYFORM_TESTS_SCREEN_FIXTURE_H

#include <string.h>

#include "state/module_state.h"
#include "owner_window.h"
#include "record/reg_record.h"

struct ScreenFixture {
    ScreenFixture() { memset(&record, 0, sizeof record); }

    RegRecord record;
    OwnerWindow owner;
};

#endif
