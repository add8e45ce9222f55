// Waiting for a condition with a deadline in milliseconds.
#ifndef TALLYFORM_TESTS_WAIT_UNTIL_H
#define TALLYFORM_TESTS_WAIT_UNTIL_H

#include <windows.h>

#include <functional>

// Asks done() every pollMs until it holds or milliseconds have passed;
// answers done() at the end.
bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds, DWORD pollMs = 20);

#endif
