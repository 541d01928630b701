// A character code page 932 has, but no label or message uses, so the
// project's table lacks it.
#include "report/shift_jis.h"

constexpr auto Text = zt8::ShiftJis("鬱");
