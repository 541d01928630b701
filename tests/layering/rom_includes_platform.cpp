// Compiled as part of the ROM reader: the platform is at the edge, above it.
#include "platform/native_file_system.h"
