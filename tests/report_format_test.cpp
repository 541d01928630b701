// The report's own printf-style formatter against the C library's.
#include "report/report_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

namespace zt8 {
namespace {

TEST(AppendFormat, AgreesWithSnprintfForTheReportsConversions) {
  const char* formats[] = {
      "(0x%03X)", "%-u",   "\nLv:%-u", "%03u", "\x8D\x73\x93\xAE:%03u",
      "%u%%",     "x%5u|", "%-5u|",    "%X",   ""};
  const unsigned values[] = {0, 7, 99, 228, 511, 1000, 65535, UINT_MAX};
  for (const char* format : formats) {
    for (unsigned value : values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, format, value);
      std::string text = "prefix";
      const unsigned long values[] = {value};
      AppendFormatted(text, format, values);
      EXPECT_EQ(text, std::string("prefix") + expected)
          << "format [" << format << "] value " << value;
    }
  }
  for (unsigned long value : {0ul, 100ul, 16777215ul, 12582911ul}) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "\x94\x83\x92\x6C:%-lu ", value);
    std::string text;
    AppendFormat(text, "\x94\x83\x92\x6C:%-lu ", value);
    EXPECT_EQ(text, expected);
  }
  // Arguments of every unsigned width, checked against their conversions
  // when compiled.
  std::string text;
  AppendFormat(text, "%u/%03X/%-lu/%%", std::uint8_t{7}, std::uint16_t{0xAB},
               std::uint32_t{4000000000u});
  EXPECT_EQ(text, "7/0AB/4000000000/%");
}

}  // namespace
}  // namespace zt8
