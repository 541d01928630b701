// Compiled as part of the renderers: they know no platform at all.
#include "platform/file.h"
