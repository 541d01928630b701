// Compiled as part of the run: it sees file systems only through io.
#include "platform/memory/memory_file_system.h"
