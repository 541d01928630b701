// Compiled as part of the file system in memory: it implements io and knows
// nothing of the run that uses it.
#include "app/run_sequence.h"
