// A converted format with one conversion, given two arguments.
#include <string>

#include "report/report_format.h"

constexpr auto Format = zt8::ShiftJis("\n攻撃力:%-u");

void Probe(std::string& text) { zt8::AppendFormat(text, Format, 1u, 2u); }
