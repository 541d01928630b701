// Compiled as part of the ROM reader: of the platform it knows only File.
#include "platform/platform.h"
