// Runs the test program's windows on a desktop of its own.
#ifndef TALLYFORM_TESTS_PRIVATE_DESKTOP_H
#define TALLYFORM_TESTS_PRIVATE_DESKTOP_H

// Test programs run in parallel, and the foreground window, activation and
// therefore the keyboard focus are per desktop: on a shared desktop one
// program's dialog can take the foreground from another's in the middle of
// a test. Call before the first window is created.
void UsePrivateDesktop();

#endif
