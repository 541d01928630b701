// Compiled as part of the ROM reader: the run is above it.
#include "app/messages.h"
