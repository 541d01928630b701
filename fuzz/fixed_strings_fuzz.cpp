// Fuzz target: the fixed-string lookup over a string table made of the
// fuzzer's bytes, with a seek or a read of the image failing on request.
//
// Input: byte 0 bit 0 = copier header, bits 1-2 = injected failure (1 a
// seek, 2 a read; 0 and 3 none), bits 3-7 = the number of the failing call;
// byte 1 = number of lookups - 1 (mod 16); then two bytes (little-endian)
// per string number; the rest is the string table, after which the file
// ends.
//
// Every lookup, made one after another on the same open image, must give
// what a plain byte-by-byte scan from the table's first byte gives: the same
// text (cut after the last whole character that fits 31 bytes) or the same
// error. A lookup during which the injected failure happened must report
// that failure (PositioningFailed for a seek, FixedStringReadFailed for a
// read), and the lookups after it must still agree with the scan: a failed
// call leaves nothing wrong behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "rom/char_table.h"
#include "rom/fixed_strings.h"
#include "rom/rom_error.h"
#include "rom/rom_image.h"

namespace {

using zt8::RomError;

struct Expected {
  RomError error;
  std::string text;  // when found
};

// The lookup as a scan of the whole table from its first byte.
Expected ScanFromStart(const std::vector<std::uint8_t>& table,
                       std::uint16_t n) {
  if (n >= zt8::FixedStringCount) {
    return {RomError::NoSuchFixedString, {}};
  }
  std::size_t at = 0;
  for (unsigned skipped = 0; skipped < n; ++at) {
    if (at >= table.size()) {
      return {RomError::FixedStringReadFailed, {}};
    }
    skipped += table[at] == zt8::StringTerminator;
  }
  std::string text;
  bool cut = false;
  for (;; ++at) {
    if (at >= table.size()) {
      return {RomError::FixedStringReadFailed, {}};
    }
    if (table[at] == zt8::StringTerminator) {
      return {RomError::None, text};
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
  const unsigned fault = data[0] >> 1 & 3;
  const int failingCall = data[0] >> 3;
  const unsigned lookups = data[1] % 16u + 1;
  std::size_t at = 2;
  std::vector<std::uint16_t> numbers;
  for (unsigned k = 0; k < lookups && at + 2 <= size; ++k, at += 2) {
    numbers.push_back(static_cast<std::uint16_t>(data[at] | data[at + 1] << 8));
  }
  const std::vector<std::uint8_t> table(data + at, data + size);

  zt8::FileFaults faults;
  if (fault == 1) faults.failSeek = failingCall;
  if (fault == 2) faults.failRead = failingCall;
  const RomError injected = fault == 1 ? RomError::PositioningFailed
                                       : RomError::FixedStringReadFailed;

  const std::uint32_t header = headered ? zt8::CopierHeaderSize : 0;
  const std::uint64_t tableStart =
      header + std::uint64_t{zt8::FixedStringTableOffset};
  zt8::MemoryImage image(tableStart + table.size());
  image.Lend(tableStart, table);
  constexpr char RomPath[] = "fuzz.smc";
  zt8::MemoryFileSystem files;
  files.AddImage(RomPath, std::move(image));
  files.SetFaults(RomPath, faults);
  zt8::RomImage rom;
  rom.Attach(files.OpenExclusive(RomPath), header);

  for (std::uint16_t n : numbers) {
    const Expected expected = ScanFromStart(table, n);
    zt8::Name out;
    out.fill('\x7F');  // shows whether the terminator was written
    const int faultsBefore = files.CountsOf(RomPath).faultsHit;
    const RomError error = zt8::LookupFixedString(rom, out, n);
    if (files.CountsOf(RomPath).faultsHit != faultsBefore) {
      ZT8_FUZZ_CHECK(error == injected);
      continue;
    }
    ZT8_FUZZ_CHECK(error == expected.error);
    if (error == RomError::None) {
      ZT8_FUZZ_CHECK(std::string_view(out.data()) == expected.text);
    }
  }
  ZT8_FUZZ_CHECK(files.CountsOf(RomPath).faultsHit <= 1);
  ZT8_FUZZ_CHECK(zt8::fuzz::NoMisuse(files));  // the ROM was never written
  return 0;
}
