// Fuzz target: the fixed-string lookup over a string table made of the
// fuzzer's bytes.
//
// Input: byte 0 bit 0 = copier header; byte 1 = number of lookups - 1 (mod
// 16); then two bytes (little-endian) per string number; the rest is the
// string table, after which the file ends.
//
// Every lookup, made one after another on the same open image, must give
// what a plain byte-by-byte scan from the table's first byte gives: the same
// text (cut after the last whole character that fits 31 bytes) or the same
// failure and message.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "fuzz_platform.h"
#include "rom/char_table.h"
#include "rom/fixed_strings.h"
#include "rom/rom_image.h"

namespace {

using zt8::fuzz::FuzzPlatform;
using zt8::fuzz::SparseFile;

struct Expected {
  bool found;
  const zt8::Message* message;  // shown on failure
  std::string text;
};

// The lookup as a scan of the whole table from its first byte.
Expected ScanFromStart(const std::vector<std::uint8_t>& table,
                       std::uint16_t n) {
  if (n >= zt8::FixedStringCount) {
    return {false, &zt8::messages::kNoSuchFixedString, {}};
  }
  std::size_t at = 0;
  for (unsigned skipped = 0; skipped < n; ++at) {
    if (at >= table.size()) {
      return {false, &zt8::messages::kFixedStringReadFailed, {}};
    }
    skipped += table[at] == zt8::StringTerminator;
  }
  std::string text;
  bool cut = false;
  for (;; ++at) {
    if (at >= table.size()) {
      return {false, &zt8::messages::kFixedStringReadFailed, {}};
    }
    if (table[at] == zt8::StringTerminator) {
      return {true, nullptr, text};
    }
    const std::string_view piece = zt8::DecodeChar(table[at]);
    if (!cut && text.size() + piece.size() <= zt8::NameSize - 1) {
      text += piece;
    } else {
      cut = true;  // the rest is read to the terminator, but not kept
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const bool headered = (data[0] & 1) != 0;
  const unsigned lookups = data[1] % 16u + 1;
  std::size_t at = 2;
  std::vector<std::uint16_t> numbers;
  for (unsigned k = 0; k < lookups && at + 2 <= size; ++k, at += 2) {
    numbers.push_back(static_cast<std::uint16_t>(data[at] | data[at + 1] << 8));
  }
  const std::vector<std::uint8_t> table(data + at, data + size);

  FuzzPlatform platform;
  bool romWritten = false;
  zt8::RomImage rom(platform);
  const std::uint32_t header = headered ? zt8::CopierHeaderSize : 0;
  const std::uint64_t tableStart =
      header + std::uint64_t{zt8::FixedStringTableOffset};
  rom.Attach(std::make_unique<SparseFile>(
                 tableStart + table.size(),
                 std::vector<SparseFile::Region>{{tableStart, table}},
                 zt8::fuzz::Faults{}, romWritten),
             header);

  for (std::uint16_t n : numbers) {
    const Expected expected = ScanFromStart(table, n);
    zt8::Name out;
    out.fill('\x7F');  // shows whether the terminator was written
    platform.shown.clear();
    const bool found = zt8::LookupFixedString(rom, out, n);
    ZT8_FUZZ_CHECK(found == expected.found);
    if (found) {
      ZT8_FUZZ_CHECK(platform.shown.empty());
      ZT8_FUZZ_CHECK(std::string_view(out.data()) == expected.text);
    } else {
      ZT8_FUZZ_CHECK(platform.shown.size() == 1);
      ZT8_FUZZ_CHECK(platform.shown[0].text == expected.message->text);
      ZT8_FUZZ_CHECK(platform.shown[0].icon == zt8::MessageIcon::Error);
    }
  }
  ZT8_FUZZ_CHECK(!romWritten);
  return 0;
}
