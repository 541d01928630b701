#include "rom/fixed_strings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "rom/char_table.h"
#include "rom/rom_image.h"

namespace zt8 {
namespace {

constexpr char EmptyName[] = "\x81\x7C\x81\x7C\x81\x7C";  // －－－

}  // namespace

bool FixedStringCache::Find(std::uint16_t n,
                            std::span<const std::uint8_t>& codes) const {
  if (n >= strings_.size()) {
    return false;
  }
  codes = std::span<const std::uint8_t>(strings_[n].codes.data(),
                                        strings_[n].length);
  return true;
}

std::span<std::uint8_t> FixedStringCache::ReadBuffer() {
  if (chunk_.empty()) {
    chunk_.resize(ReadChunkSize);
  }
  return chunk_;
}

void FixedStringCache::Append(std::span<const std::uint8_t> more) {
  // Room for every string that may be asked for, made once: the list is
  // not moved as it grows.
  if (strings_.capacity() < FixedStringCount)
    strings_.reserve(FixedStringCount);
  scanned_ += more.size();
  while (!more.empty()) {
    const void* found = std::memchr(more.data(), StringTerminator, more.size());
    const std::size_t codes =
        found == nullptr
            ? more.size()
            : static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) -
                                       more.data());
    const std::size_t kept = std::min(codes, KeptCodes - current_.length);
    std::memcpy(current_.codes.data() + current_.length, more.data(), kept);
    current_.length = static_cast<std::uint8_t>(current_.length + kept);
    if (found == nullptr) {
      break;
    }
    // Only the strings that may be asked for are kept.
    if (strings_.size() < FixedStringCount) {
      strings_.push_back(current_);
    }
    current_ = Kept{};
    more = more.subspan(codes + 1);
  }
}

void DecodeFixedString(std::span<const std::uint8_t> codes, Name& out) {
  // Each character's text is copied as four bytes (a character's two are
  // followed by two NULs), written over by the next one's; the spare room
  // at the end takes the last one's. What follows the name is NUL.
  std::array<char, NameSize + 4> text{};
  std::size_t length = 0;
  for (std::uint8_t code : codes) {
    const CharText& entry = CharTable[code];
    if (length + entry.length > NameSize - 1) {
      break;
    }
    std::memcpy(text.data() + length, entry.bytes.data(), 4);
    length += entry.length;
  }
  text[length] = '\0';
  std::memcpy(out.data(), text.data(), NameSize);
}

std::string FixedStringText(std::span<const std::uint8_t> codes) {
  std::string text;
  text.reserve(4 * codes.size());  // no code's text is longer
  for (const std::uint8_t code : codes) text += DecodeChar(code);
  if (text.empty()) text = EmptyName;
  return text;
}

RomError LookupFixedString(RomImage& rom, Name& out, std::uint16_t n) {
  if (n >= FixedStringCount) {
    return RomError::NoSuchFixedString;
  }
  FixedStringCache& cache = rom.strings();
  std::span<const std::uint8_t> codes;
  while (!cache.Find(n, codes)) {
    if (cache.atEnd) {
      return RomError::FixedStringReadFailed;
    }
    const std::uint32_t next =
        FixedStringTableOffset + static_cast<std::uint32_t>(cache.size());
    if (!rom.Seek(next)) {
      return RomError::PositioningFailed;
    }
    const std::span<std::uint8_t> chunk = cache.ReadBuffer();
    std::size_t got = 0;
    if (!rom.Read(chunk.data(), chunk.size(), got)) {
      return RomError::FixedStringReadFailed;
    }
    cache.atEnd = got < chunk.size();
    cache.Append(chunk.first(got));
  }
  DecodeFixedString(codes, out);
  return RomError::None;
}

RomError LookupName(RomImage& rom, std::uint16_t nameId, Name& name) {
  Name decoded{};
  if (const RomError error = LookupFixedString(rom, decoded, nameId);
      error != RomError::None) {
    return error;
  }
  if (decoded[0] == '\0') {
    std::memcpy(name.data(), EmptyName, sizeof EmptyName);
  } else {
    name = decoded;
  }
  return RomError::None;
}

}  // namespace zt8
