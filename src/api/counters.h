// The caller's results block.
#ifndef TALLYFORM_API_COUNTERS_H
#define TALLYFORM_API_COUNTERS_H

#include "tallyform.h"

void ResetCounters(RegCounters* counters);
// Adds one to a counter; a counter at 65535 stays there.
void IncrementCounter(unsigned short* counter);


// The counters' names, in the order of the block. Kept in the module's
// constant data; nothing shows or writes them.
extern const char* const CounterNames[3];
#endif
