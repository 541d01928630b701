#include "rom/patch_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "rom/hash/hash.h"

namespace zt8 {
namespace {

using Span = std::span<const std::uint8_t>;
constexpr std::uint64_t MaxNumber = std::numeric_limits<std::uint64_t>::max();

// The three CRC32s at the end of a BPS or UPS patch.
constexpr std::size_t FooterSize = 12;

std::uint32_t Crc32Of(Span bytes) {
  hash::Crc32 crc;
  crc.Update(bytes);
  return crc.Final();
}

std::uint32_t Little32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) |
         static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 |
         static_cast<std::uint32_t>(at[3]) << 24;
}

bool StartsWith(Span bytes, const char* magic, std::size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

// Reads a patch from the front, never past `end`.
class Reader {
 public:
  Reader(Span bytes, std::size_t at, std::size_t end)
      : bytes_(bytes), at_(at), end_(end) {}

  std::size_t at() const { return at_; }
  std::size_t left() const { return end_ - at_; }
  bool AtEnd() const { return at_ == end_; }

  bool Byte(std::uint8_t& byte) {
    if (at_ == end_) return false;
    byte = bytes_[at_++];
    return true;
  }

  // The next `count` bytes, or false when fewer are left.
  bool Take(std::uint64_t count, const std::uint8_t*& bytes) {
    if (count > left()) return false;
    bytes = bytes_.data() + at_;
    at_ += static_cast<std::size_t>(count);
    return true;
  }

  // A big-endian number of `count` bytes.
  bool Big(int count, std::uint64_t& value) {
    if (left() < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes_[at_++];
    return true;
  }

  // A BPS or UPS number: seven bits a byte, low bits first, the last byte
  // marked by its high bit, one more of the next place added after each
  // byte that is not the last. False when it is cut short or does not fit
  // 64 bits (so a run of bytes without the mark ends within ten).
  bool Number(std::uint64_t& value) {
    std::uint64_t data = 0;
    std::uint64_t shift = 1;
    for (;;) {
      std::uint8_t byte = 0;
      if (!Byte(byte)) return false;
      const std::uint64_t low = byte & 0x7F;
      if (low != 0 && shift > MaxNumber / low) return false;
      if (data > MaxNumber - low * shift) return false;
      data += low * shift;
      if ((byte & 0x80) != 0) {
        value = data;
        return true;
      }
      if (shift > MaxNumber >> 7) return false;
      shift <<= 7;
      if (data > MaxNumber - shift) return false;
      data += shift;
    }
  }

 private:
  Span bytes_;
  std::size_t at_;
  std::size_t end_;
};

// Moves `position` by a BPS relative offset, (|d| << 1) | negative; false
// when it would leave [0, limit].
bool Move(std::uint64_t& position, std::uint64_t offset, std::uint64_t limit) {
  const std::uint64_t distance = offset >> 1;
  if ((offset & 1) != 0) {
    if (distance > position) return false;
    position -= distance;
  } else {
    if (distance > limit - position) return false;
    position += distance;
  }
  return true;
}

// The header and footer of a BPS or UPS patch: the two sizes (and BPS's
// metadata) after the magic, the CRC32s at the end. Leaves `reader` at the
// first action or hunk.
PatchError ReadFramed(Span patch, bool bps, PatchInfo& info, Reader& reader) {
  // The magic, the sizes (and metadata size) of a byte each, the footer.
  const std::size_t least = 4 + (bps ? 3 : 2) + FooterSize;
  if (patch.size() < least) return PatchError::Damaged;
  const std::uint8_t* footer = patch.data() + patch.size() - FooterSize;
  info.sourceCrc = Little32(footer);
  info.targetCrc = Little32(footer + 4);
  info.patchCrc = Little32(footer + 8);
  reader = Reader(patch, 4, patch.size() - FooterSize);
  if (!reader.Number(info.sourceSize) || !reader.Number(info.targetSize)) {
    return PatchError::Damaged;
  }
  if (bps) {
    std::uint64_t metadataSize = 0;
    const std::uint8_t* metadata = nullptr;
    if (!reader.Number(metadataSize) || !reader.Take(metadataSize, metadata)) {
      return PatchError::Damaged;
    }
    info.metadata.assign(reinterpret_cast<const char*>(metadata),
                         static_cast<std::size_t>(metadataSize));
  }
  info.patchCrcValid = Crc32Of(patch.first(patch.size() - 4)) == info.patchCrc;
  if (!info.patchCrcValid) return PatchError::PatchCrc;
  if (info.targetSize > PatchTargetLimit) return PatchError::TooLarge;
  return PatchError::None;
}

enum BpsAction {
  SourceRead = 0,
  TargetRead = 1,
  SourceCopy = 2,
  TargetCopy = 3
};

// Runs the actions of a BPS patch from `reader` to its end. With no
// `target` it only checks them against the sizes in `info`; with one (of
// info.targetSize bytes) it also writes them, reading `source` (of
// info.sourceSize bytes).
bool RunBps(Reader reader, const PatchInfo& info, const std::uint8_t* source,
            std::uint8_t* target) {
  const std::uint64_t sourceSize = info.sourceSize;
  const std::uint64_t targetSize = info.targetSize;
  std::uint64_t out = 0;
  std::uint64_t sourceAt = 0;
  std::uint64_t targetAt = 0;
  while (!reader.AtEnd()) {
    std::uint64_t data = 0;
    if (!reader.Number(data)) return false;
    const std::uint64_t length = (data >> 2) + 1;
    if (length > targetSize - out) return false;
    const auto n = static_cast<std::size_t>(length);
    switch (data & 3) {
      case SourceRead:
        if (out + length > sourceSize) return false;
        if (target != nullptr) std::memcpy(target + out, source + out, n);
        break;
      case TargetRead: {
        const std::uint8_t* bytes = nullptr;
        if (!reader.Take(length, bytes)) return false;
        if (target != nullptr) std::memcpy(target + out, bytes, n);
        break;
      }
      case SourceCopy: {
        std::uint64_t offset = 0;
        if (!reader.Number(offset) || !Move(sourceAt, offset, sourceSize) ||
            length > sourceSize - sourceAt) {
          return false;
        }
        if (target != nullptr) {
          std::memcpy(target + out, source + sourceAt, n);
        }
        sourceAt += length;
        break;
      }
      default: {  // TargetCopy: from the output before `out`, byte by byte
        std::uint64_t offset = 0;
        if (!reader.Number(offset) || !Move(targetAt, offset, out) ||
            targetAt >= out) {
          return false;
        }
        if (target != nullptr) {
          const std::uint64_t distance = out - targetAt;
          if (distance >= length) {
            std::memcpy(target + out, target + targetAt, n);
          } else {
            // The copy reads bytes it writes itself: a pattern of
            // `distance` bytes repeated.
            std::uint8_t* to = target + out;
            const std::uint8_t* from = target + targetAt;
            for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
          }
        }
        targetAt += length;
      }
    }
    out += length;
  }
  return out == targetSize;
}

PatchError ReadBps(Span patch, PatchInfo& info, Reader& actions) {
  if (const PatchError error = ReadFramed(patch, true, info, actions);
      error != PatchError::None) {
    return error;
  }
  return RunBps(actions, info, nullptr, nullptr) ? PatchError::None
                                                 : PatchError::Damaged;
}

// Runs the hunks of a UPS patch: each a number of bytes to skip, then bytes
// XORed into the image up to a 0x00 byte, which moves the position one on
// as well. The hunks cover the larger of the two images (the bytes past the
// target are there to make the source again from it; applying forwards
// drops them). With a `target` (of info.targetSize bytes) the XOR is done.
bool RunUps(Reader reader, const PatchInfo& info, std::uint8_t* target) {
  const std::uint64_t limit = std::max(info.sourceSize, info.targetSize);
  std::uint64_t at = 0;
  while (!reader.AtEnd()) {
    std::uint64_t skip = 0;
    if (at > limit || !reader.Number(skip) || skip > limit - at) return false;
    at += skip;
    for (;;) {
      std::uint8_t byte = 0;
      if (!reader.Byte(byte)) return false;
      if (byte == 0) break;
      if (at >= limit) return false;
      if (target != nullptr && at < info.targetSize) target[at] ^= byte;
      ++at;
    }
    ++at;  // past the 0x00 (at most one past the larger image)
  }
  return true;
}

PatchError ReadUps(Span patch, PatchInfo& info, Reader& hunks) {
  if (const PatchError error = ReadFramed(patch, false, info, hunks);
      error != PatchError::None) {
    return error;
  }
  return RunUps(hunks, info, nullptr) ? PatchError::None : PatchError::Damaged;
}

constexpr std::uint64_t IpsEof = 0x454F46;  // "EOF" read as an offset

// Runs the records of an IPS patch after "PATCH", to "EOF" and the optional
// three bytes of the size to cut the image to. With a `target` (of at least
// info.reach bytes) the records are written.
bool RunIps(Span patch, PatchInfo& info, std::uint8_t* target) {
  Reader reader(patch, 5, patch.size());
  info.records = 0;
  info.reach = 0;
  for (;;) {
    std::uint64_t offset = 0;
    if (!reader.Big(3, offset)) return false;
    if (offset == IpsEof) break;
    std::uint64_t length = 0;
    if (!reader.Big(2, length)) return false;
    ++info.records;
    if (length == 0) {  // a run: two bytes of count, then the byte
      std::uint64_t count = 0;
      std::uint8_t byte = 0;
      if (!reader.Big(2, count) || !reader.Byte(byte)) return false;
      if (target != nullptr) {
        std::memset(target + offset, byte, static_cast<std::size_t>(count));
      }
      if (count != 0) info.reach = std::max(info.reach, offset + count);
    } else {
      const std::uint8_t* bytes = nullptr;
      if (!reader.Take(length, bytes)) return false;
      if (target != nullptr) {
        std::memcpy(target + offset, bytes, static_cast<std::size_t>(length));
      }
      info.reach = std::max(info.reach, offset + length);
    }
  }
  info.truncates = false;
  info.truncatedSize = 0;
  if (reader.left() == 3) {
    info.truncates = true;
    return reader.Big(3, info.truncatedSize);
  }
  return reader.AtEnd();
}

PatchError ReadIps(Span patch, PatchInfo& info) {
  return RunIps(patch, info, nullptr) ? PatchError::None : PatchError::Damaged;
}

// The base against the source a BPS or UPS patch names.
PatchError CheckBase(Span source, PatchInfo& info) {
  info.baseCrc = Crc32Of(source);
  if (source.size() == info.sourceSize && info.baseCrc == info.sourceCrc) {
    return PatchError::None;
  }
  if (source.size() == info.targetSize && info.baseCrc == info.targetCrc) {
    return PatchError::AlreadyApplied;
  }
  return PatchError::WrongSource;
}

PatchError CheckResult(const std::vector<std::uint8_t>& target,
                       PatchInfo& info) {
  info.resultCrc = Crc32Of(target);
  return info.resultCrc == info.targetCrc ? PatchError::None
                                          : PatchError::TargetCrc;
}

}  // namespace

PatchKind PatchKindOf(std::span<const std::uint8_t> firstBytes) {
  if (StartsWith(firstBytes, "BPS1", 4)) return PatchKind::Bps;
  if (StartsWith(firstBytes, "UPS1", 4)) return PatchKind::Ups;
  if (StartsWith(firstBytes, "PATCH", 5)) return PatchKind::Ips;
  return PatchKind::None;
}

PatchError ReadPatchInfo(std::span<const std::uint8_t> patch, PatchInfo& info) {
  info = PatchInfo{};
  info.kind = PatchKindOf(patch);
  info.size = patch.size();
  Reader body(patch, 0, 0);
  switch (info.kind) {
    case PatchKind::Bps:
      return ReadBps(patch, info, body);
    case PatchKind::Ups:
      return ReadUps(patch, info, body);
    case PatchKind::Ips:
      return ReadIps(patch, info);
    case PatchKind::None:
      break;
  }
  return PatchError::Damaged;
}

PatchError PlanBps(std::span<const std::uint8_t> patch, PatchInfo& info,
                   std::vector<PatchPiece>& pieces, std::size_t limit) {
  pieces.clear();
  info = PatchInfo{};
  info.kind = PatchKindOf(patch);
  info.size = patch.size();
  if (info.kind != PatchKind::Bps) return PatchError::Damaged;
  Reader reader(patch, 0, 0);
  if (const PatchError error = ReadBps(patch, info, reader);
      error != PatchError::None) {
    return error;
  }
  // The actions were checked whole by ReadBps: every length and offset
  // below lies within the two images.
  const auto add = [&pieces](PatchPiece piece) {
    if (!pieces.empty()) {
      PatchPiece& last = pieces.back();
      if (last.fromPatch == piece.fromPatch &&
          last.from + last.length == piece.from) {
        last.length += piece.length;
        return;
      }
    }
    pieces.push_back(piece);
  };
  std::uint64_t out = 0;
  std::uint64_t sourceAt = 0;
  std::uint64_t targetAt = 0;
  while (!reader.AtEnd()) {
    std::uint64_t data = 0;
    if (!reader.Number(data)) return PatchError::Damaged;
    const std::uint64_t length = (data >> 2) + 1;
    switch (data & 3) {
      case SourceRead:
        add({out, length, out, false});
        break;
      case TargetRead: {
        const std::uint8_t* bytes = nullptr;
        if (!reader.Take(length, bytes)) return PatchError::Damaged;
        add({out, length, static_cast<std::uint64_t>(bytes - patch.data()),
             true});
        break;
      }
      case SourceCopy: {
        std::uint64_t offset = 0;
        if (!reader.Number(offset) ||
            !Move(sourceAt, offset, info.sourceSize)) {
          return PatchError::Damaged;
        }
        add({out, length, sourceAt, false});
        sourceAt += length;
        break;
      }
      default: {  // TargetCopy: the pieces under the bytes it copies
        std::uint64_t offset = 0;
        if (!reader.Number(offset) || !Move(targetAt, offset, out)) {
          return PatchError::Damaged;
        }
        // A copy that reads bytes it writes itself reads the pieces it
        // adds: each is added before it is reached.
        std::uint64_t at = targetAt;
        std::uint64_t left = length;
        std::uint64_t to = out;
        while (left != 0) {
          const auto after = std::upper_bound(
              pieces.begin(), pieces.end(), at,
              [](std::uint64_t position, const PatchPiece& piece) {
                return position < piece.target;
              });
          const PatchPiece under = *(after - 1);
          const std::uint64_t into = at - under.target;
          const std::uint64_t take = std::min(left, under.length - into);
          add({to, take, under.from + into, under.fromPatch});
          if (pieces.size() > limit) {
            pieces.clear();
            return PatchError::None;
          }
          at += take;
          to += take;
          left -= take;
        }
        targetAt += length;
      }
    }
    out += length;
    if (pieces.size() > limit) {
      pieces.clear();
      return PatchError::None;
    }
  }
  return PatchError::None;
}

PatchError ApplyPatch(std::span<const std::uint8_t> patch,
                      std::span<const std::uint8_t> source,
                      std::vector<std::uint8_t>& target, PatchInfo& info) {
  target.clear();
  info = PatchInfo{};
  info.kind = PatchKindOf(patch);
  info.size = patch.size();
  Reader body(patch, 0, 0);
  PatchError error = PatchError::Damaged;
  switch (info.kind) {
    case PatchKind::Bps:
      error = ReadBps(patch, info, body);
      if (error == PatchError::None) error = CheckBase(source, info);
      if (error != PatchError::None) return error;
      target.resize(static_cast<std::size_t>(info.targetSize));
      // Checked by ReadBps; it holds for the bytes as they were read.
      if (!RunBps(body, info, source.data(), target.data())) {
        return PatchError::Damaged;
      }
      return CheckResult(target, info);
    case PatchKind::Ups: {
      error = ReadUps(patch, info, body);
      if (error == PatchError::None) error = CheckBase(source, info);
      if (error != PatchError::None) return error;
      // The source, cut or padded with zeros to the target's size.
      const auto size = static_cast<std::size_t>(info.targetSize);
      target.reserve(size);
      target.assign(source.begin(),
                    source.begin() + static_cast<std::ptrdiff_t>(
                                         std::min(source.size(), size)));
      target.resize(size);
      if (!RunUps(body, info, target.data())) return PatchError::Damaged;
      return CheckResult(target, info);
    }
    case PatchKind::Ips: {
      error = ReadIps(patch, info);
      if (error != PatchError::None) return error;
      const std::uint64_t size =
          std::max<std::uint64_t>(source.size(), info.reach);
      if (size > PatchTargetLimit) return PatchError::TooLarge;
      target.reserve(static_cast<std::size_t>(size));
      target.assign(source.begin(), source.end());
      target.resize(static_cast<std::size_t>(size));
      if (!RunIps(patch, info, target.data())) return PatchError::Damaged;
      // A size to cut to past the image's end leaves it as it is.
      if (info.truncates && info.truncatedSize < target.size()) {
        target.resize(static_cast<std::size_t>(info.truncatedSize));
      }
      info.sourceSize = source.size();
      info.targetSize = target.size();
      return PatchError::None;
    }
    case PatchKind::None:
      break;
  }
  return error;
}

}  // namespace zt8
