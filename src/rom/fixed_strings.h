// The game's numbered string table (the fixed strings) and its decoding into
// Shift-JIS names.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zt8 {

struct RomImage;

inline constexpr std::uint8_t StringTerminator = 0xAC;
inline constexpr std::uint16_t FixedStringCount = 959;

// A name as the records hold it: NUL-terminated Shift-JIS, at most 31 bytes.
inline constexpr std::size_t NameSize = 32;
using Name = std::array<char, NameSize>;

// The part of the string table read so far in this run, with the position of
// every terminator in it. The ROM is held exclusively and never changes while
// it is open, so one pass over the table gives every lookup the same bytes a
// fresh scan from the table's first byte would.
class FixedStringCache {
 public:
  // The codes of string n, without its terminator. False when the table has
  // not been read far enough to hold the whole string.
  bool Find(std::uint16_t n, std::span<const std::uint8_t>& codes) const;

  // Appends the next bytes of the table and indexes their terminators.
  void Append(std::span<const std::uint8_t> more);

  // The number of table bytes read so far.
  std::size_t size() const { return bytes_.size(); }

  bool atEnd = false;  // the file ended before the table did

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> terminators_;  // index in bytes_ of each 0xAC
};

// Decodes codes through the character table into `out`. A text longer than
// 31 bytes is cut after the last whole character that fits.
void DecodeFixedString(std::span<const std::uint8_t> codes, Name& out);

// Stores a decoded name in a record, or "－－－" when it is empty.
void StoreName(const Name& decoded, Name& name);

// Looks up fixed string n and decodes it into `out`. On failure the message,
// if the failure has one, has been shown.
bool LookupFixedString(RomImage& rom, Name& out, std::uint16_t n);

}  // namespace zt8
