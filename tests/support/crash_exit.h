// Makes a crashing test program end at once with a failure, instead of
// waiting for a debugger (under Wine, winedbg --auto) until the test's time
// limit runs out.
#ifndef TALLYFORM_TESTS_CRASH_EXIT_H
#define TALLYFORM_TESTS_CRASH_EXIT_H

void ExitOnCrash();

#endif
