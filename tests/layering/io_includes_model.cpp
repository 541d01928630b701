// Compiled as part of io: it holds interfaces only, and knows no records.
#include "model/records.h"
