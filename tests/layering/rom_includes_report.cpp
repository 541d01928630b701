// Compiled as part of the ROM reader: the renderers are beside it.
#include "report/text_report.h"
