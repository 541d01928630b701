// The report's own printf-style formatter against the C library's.
#include "report/report_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

namespace zt8 {
namespace {

// Each format is checked when compiled, so each is spelled out here.
#define EXPECT_LIKE_SNPRINTF(format, value)                  \
  do {                                                       \
    char expected[64];                                       \
    std::snprintf(expected, sizeof expected, format, value); \
    std::string text = "prefix";                             \
    AppendFormat(text, format, value);                       \
    EXPECT_EQ(text, std::string("prefix") + expected)        \
        << "format [" << format << "] value " << value;      \
  } while (false)

TEST(AppendFormat, AgreesWithSnprintfForTheReportsConversions) {
  for (unsigned value : {0u, 7u, 99u, 228u, 511u, 1000u, 65535u, UINT_MAX}) {
    EXPECT_LIKE_SNPRINTF("(0x%03X)", value);
    EXPECT_LIKE_SNPRINTF("%-u", value);
    EXPECT_LIKE_SNPRINTF("\nLv:%-u", value);
    EXPECT_LIKE_SNPRINTF("%03u", value);
    EXPECT_LIKE_SNPRINTF("\x8D\x73\x93\xAE:%03u", value);
    EXPECT_LIKE_SNPRINTF("x%5u|", value);
    EXPECT_LIKE_SNPRINTF("%-5u|", value);
    EXPECT_LIKE_SNPRINTF("%X", value);
    EXPECT_LIKE_SNPRINTF(" (ani:%-u)\n", value);
  }
  for (unsigned long value : {0ul, 100ul, 16777215ul, 12582911ul}) {
    EXPECT_LIKE_SNPRINTF("\x94\x83\x92\x6C:%-lu ", value);
    EXPECT_LIKE_SNPRINTF("\x94\x84\x92\x6C:%-lu\n\n", value);
  }
  // Arguments of every unsigned width, several in one format.
  std::string text;
  AppendFormat(text, "%u/%03X/%-lu/%5u|%-4u|", std::uint8_t{7},
               std::uint16_t{0xAB}, std::uint32_t{4000000000u}, 42u, 9u);
  EXPECT_EQ(text, "7/0AB/4000000000/   42|9   |");
}

}  // namespace
}  // namespace zt8
