// Compiled as part of the renderers: the platform is at the edge, above them.
#include "platform/native_file_system.h"
