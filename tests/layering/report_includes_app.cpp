// Compiled as part of the renderers: the run is above them.
#include "app/run_sequence.h"
