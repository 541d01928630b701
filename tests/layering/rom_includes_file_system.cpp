// Compiled as part of the ROM reader: of io it knows only File.
#include "io/file_system.h"
