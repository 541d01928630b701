// Compiled as part of the renderers: they know no file at all.
#include "io/file.h"
