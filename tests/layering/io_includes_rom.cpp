// Compiled as part of io: the ROM reader is above it.
#include "rom/rom_error.h"
