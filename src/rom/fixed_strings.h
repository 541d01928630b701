// The game's numbered string table (the fixed strings) and its decoding into
// Shift-JIS names.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/records.h"
#include "rom/rom_error.h"

namespace zt8 {

class RomImage;

inline constexpr std::uint8_t StringTerminator = 0xAC;
inline constexpr std::uint16_t FixedStringCount = 959;

// What has been read so far of the string table in this run: the strings
// found, each kept only as far as a name can show it. The ROM is held
// exclusively and never changes while it is open, so one pass over the table
// gives every lookup the codes that a fresh scan from the table's first byte
// would give.
class FixedStringCache {
 public:
  // Every code decodes to at least two bytes, so no more than this many
  // codes of a string can appear in a name of at most 31 bytes.
  static constexpr std::size_t KeptCodes = (NameSize - 1) / 2;

  // The first codes of string n (at most KeptCodes), without its
  // terminator. False when the table has not been read as far as its end.
  bool Find(std::uint16_t n, std::span<const std::uint8_t>& codes) const;

  // Takes the next bytes of the table.
  void Append(std::span<const std::uint8_t> more);

  // The number of table bytes read so far.
  std::size_t size() const { return scanned_; }

  // The buffer the next bytes of the table are read into, ReadChunkSize
  // bytes, made on first use and kept with the cache. It is not on the
  // stack: a chunk this large would fill a small one (the browser page's
  // stack may be 64 KiB).
  std::span<std::uint8_t> ReadBuffer();

  // How much of the table one read brings in: a few pages, reused by each
  // read, since every page a run touches for the first time costs it more
  // than a read of that size (a table that fills the end of a 4 MiB image
  // is read in six reads).
  static constexpr std::size_t ReadChunkSize = 16 * 1024;

  bool atEnd = false;  // the file ended before the table did

 private:
  struct Kept {
    std::array<std::uint8_t, KeptCodes> codes;
    std::uint8_t length;
  };
  std::vector<Kept> strings_;  // the strings whose terminator was read
  Kept current_{};             // the string being read
  std::size_t scanned_ = 0;
  std::vector<std::uint8_t> chunk_;  // ReadBuffer(), once made
};

// Decodes codes through the character table into `out`. A text longer than
// 31 bytes is cut after the last whole character that fits.
void DecodeFixedString(std::span<const std::uint8_t> codes, Name& out);

// The whole text of a string's codes in Shift-JIS, not cut as a name is;
// "－－－" for an empty string, as a name shows it.
std::string FixedStringText(std::span<const std::uint8_t> codes);

// Looks up a record's name: fixed string `nameId`, or "－－－" when that
// string is empty.
RomError LookupName(RomImage& rom, std::uint16_t nameId, Name& name);

// Looks up fixed string n and decodes it into `out`: NoSuchFixedString past
// the last string, FixedStringReadFailed when the table cannot be read to
// the string's end, PositioningFailed when the file cannot be positioned.
RomError LookupFixedString(RomImage& rom, Name& out, std::uint16_t n);

}  // namespace zt8
