// A lead byte of a three-byte sequence followed by ASCII.
#include "report/shift_jis.h"

constexpr auto Text = zt8::ShiftJis(
    "\xE3"
    "A");
