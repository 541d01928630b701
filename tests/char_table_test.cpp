// The character table against the system's CP932 encoder: the readable
// table in tests/data/char_table_utf8.txt, converted by iconv, must give
// exactly our bytes.
#include "rom/char_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rom/fixed_strings.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

// Splits on whitespace, so how the file lays its cells out in rows does not matter: the n-th cell
// belongs to code n, and no cell is empty.
std::vector<std::string> ReadableCells() {
  std::ifstream in(ZT8_TEST_DATA "/char_table_utf8.txt");
  std::vector<std::string> cells;
  std::string cell;
  while (in >> cell) cells.push_back(cell);
  return cells;
}

// Expects a code below 256: 0xAC gives digits[10] and digits[12], "AC". A larger code would index
// past the digits.
std::string Hex(unsigned code) {
  const char digits[] = "0123456789ABCDEF";
  return {digits[code >> 4], digits[code & 15]};
}

std::string Placeholder(unsigned code) {
  std::string text(1, '[');
  text.append(Hex(code)).push_back(']');
  return text;
}

TEST(CharTable, EveryEntryIsTheCp932TextOfItsCell) {
  const std::vector<std::string> cells = ReadableCells();
  // Ends the test on a wrong count, since the loop below indexes the cells by code.
  ASSERT_EQ(cells.size(), 256u);
  for (unsigned code = 0; code < 256; ++code) {
    SCOPED_TRACE("code 0x" + Hex(code));
    const std::string& cell = cells[code];
    std::string expected;
    if (code == StringTerminator) {
      ASSERT_EQ(cell, "-");  // the terminator: no text
    } else if (cell[0] == '[') {
      // The cell must name its own code, so cells that have slipped out of place are noticed here.
      ASSERT_EQ(cell, Placeholder(code));
      expected = cell;
    } else {
      expected = test::Cp932(cell);
      ASSERT_EQ(expected.size(), 2u);
    }
    EXPECT_EQ(std::string(DecodeChar(static_cast<std::uint8_t>(code))),
              expected);
    // A NUL must stand directly after the text, at index length.
    EXPECT_EQ(CharTable[code].bytes[CharTable[code].length], '\0');
  }
}

TEST(CharTable, PunctuationCodesAsDocumented) {
  // The punctuation cells with their code-page-932 codes, as the game's
  // documentation lists them.
  const struct {
    std::uint8_t code;
    unsigned sjis;
  } cases[] = {{0x01, 0x8140}, {0x02, 0x815E}, {0x05, 0x8146}, {0x08, 0x817C},
               {0x09, 0x8196}, {0x0A, 0x8193}, {0x0B, 0x8145}, {0x7C, 0x819A},
               {0x7D, 0x815B}, {0x7E, 0x8148}, {0x7F, 0x8149}, {0x83, 0x8142},
               {0x84, 0x8144}, {0x85, 0x8175}, {0x86, 0x8163}, {0xFC, 0x8160},
               {0xFD, 0x817B}};
  for (const auto& c : cases) {
    // Lead byte first, as in encoded text: 0x815E becomes the bytes 0x81 0x5E. These cases need
    // neither iconv nor the data file.
    const std::string expected{static_cast<char>(c.sjis >> 8),
                               static_cast<char>(c.sjis & 0xFF)};
    EXPECT_EQ(std::string(DecodeChar(c.code)), expected) << int{c.code};
  }
}

}  // namespace
}  // namespace zt8
