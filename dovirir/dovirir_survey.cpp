// Placeholder until the survey is written.
#include "supportlib/dovirir.h"
