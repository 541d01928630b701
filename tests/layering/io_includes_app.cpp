// Compiled as part of io: the run is above it.
#include "app/options.h"
