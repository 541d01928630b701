// A control, expected to be reported as failing: the run may include its
// header, and the build fails for another reason.
#include "app/messages.h"

int broken = ;
