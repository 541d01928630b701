// Compiled as part of io: the implementations are above it.
#include "platform/native_file_system.h"
