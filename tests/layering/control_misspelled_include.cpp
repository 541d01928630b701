// A control, expected to be reported as failing: its header (misspelled)
// is no header of the program, so its not being found proves nothing.
#include "app/mesages.h"
