#include "rom/patch_format.h"

#include <algorithm>
#include <array>

#include "rom/hash/hash.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A BPS number: seven bits a byte, low bits first, the last byte marked by
// its high bit; one is taken off what is left after each byte that is not
// the last, so that every number has exactly one form.
void PutNumber(Bytes& out, std::uint64_t value) {
  for (;;) {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      out.push_back(static_cast<std::uint8_t>(0x80 | low));
      return;
    }
    out.push_back(low);
    --value;
  }
}

void PutLittle32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) {
  hash::Crc32 crc;
  crc.Update(bytes);
  return crc.Final();
}

enum BpsAction : std::uint8_t { SourceRead = 0, TargetRead = 1 };

void PutAction(Bytes& out, BpsAction action, std::uint64_t length) {
  PutNumber(out, (length - 1) << 2 | action);
}

}  // namespace

std::vector<std::uint8_t> MakeBpsPatch(std::span<const std::uint8_t> source,
                                       std::span<const std::uint8_t> target) {
  Bytes out{'B', 'P', 'S', '1'};
  PutNumber(out, source.size());
  PutNumber(out, target.size());
  PutNumber(out, 0);  // no metadata
  const std::size_t shared = std::min(source.size(), target.size());
  std::size_t at = 0;
  while (at < target.size()) {
    std::size_t end = at;
    if (at < shared && source[at] == target[at]) {
      while (end < shared && source[end] == target[end]) ++end;
      PutAction(out, SourceRead, end - at);
    } else {
      // Literal bytes up to the next unchanged byte; a single unchanged
      // byte between changed ones costs less as a literal than as an action
      // of its own.
      while (end < target.size() &&
             (end >= shared || source[end] != target[end] ||
              (end + 1 < shared && source[end + 1] != target[end + 1]))) {
        ++end;
      }
      PutAction(out, TargetRead, end - at);
      out.insert(out.end(), target.begin() + static_cast<std::ptrdiff_t>(at),
                 target.begin() + static_cast<std::ptrdiff_t>(end));
    }
    at = end;
  }
  PutLittle32(out, Crc32Of(source));
  PutLittle32(out, Crc32Of(target));
  PutLittle32(out, Crc32Of(out));
  return out;
}

std::optional<std::vector<std::uint8_t>> MakeIpsPatch(
    std::span<const std::uint8_t> source,
    std::span<const std::uint8_t> target) {
  if (source.size() != target.size() || target.size() > IpsSizeLimit) {
    return std::nullopt;
  }
  constexpr std::size_t MaxRecord = 0xFFFF;
  // Unchanged bytes between two changed runs shorter than a record's own
  // five header bytes go into one record with both.
  constexpr std::size_t JoinedGap = 5;
  Bytes out{'P', 'A', 'T', 'C', 'H'};
  const auto putRecord = [&](std::size_t begin, std::size_t end) {
    while (begin < end) {
      std::size_t start = begin;
      if (start == IpsEofOffset) --start;  // rewrites one unchanged byte
      const std::size_t stop = std::min(end, start + MaxRecord);
      const std::size_t length = stop - start;
      out.push_back(static_cast<std::uint8_t>(start >> 16));
      out.push_back(static_cast<std::uint8_t>(start >> 8));
      out.push_back(static_cast<std::uint8_t>(start));
      out.push_back(static_cast<std::uint8_t>(length >> 8));
      out.push_back(static_cast<std::uint8_t>(length));
      out.insert(out.end(), target.begin() + static_cast<std::ptrdiff_t>(start),
                 target.begin() + static_cast<std::ptrdiff_t>(stop));
      begin = stop;
    }
  };
  std::size_t at = 0;
  while (at < target.size()) {
    if (source[at] == target[at]) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    std::size_t end = at + 1;  // one past the last changed byte of the run
    std::size_t scan = end;
    while (scan < target.size() && scan - end < JoinedGap) {
      if (source[scan] != target[scan]) end = scan + 1;
      ++scan;
    }
    putRecord(begin, end);
    at = end;
  }
  out.insert(out.end(), {'E', 'O', 'F'});
  return out;
}

}  // namespace zt8
