// Compiled as part of the ROM reader: only the run talks to the user.
#include "io/user_interface.h"
