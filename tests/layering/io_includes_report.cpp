// Compiled as part of io: the renderers are above it.
#include "report/text_report.h"
