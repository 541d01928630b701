// Compiled as part of the renderers: the ROM reader is beside them.
#include "rom/rom_image.h"
