// Compiled as part of the run: the front ends are above it.
#include "platform/posix/terminal_user_interface.h"
