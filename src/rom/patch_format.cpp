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

// Two whole images in memory.
class WholeImages {
 public:
  WholeImages(std::span<const std::uint8_t> source,
              std::span<const std::uint8_t> target)
      : source_(source),
        target_(target),
        shared_(std::min(source.size(), target.size())) {}

  std::uint64_t SourceSize() const { return source_.size(); }
  std::uint64_t TargetSize() const { return target_.size(); }
  // Whether the byte at `at` is the same in both (never past the shorter).
  bool Same(std::uint64_t at) const {
    return at < shared_ && source_[at] == target_[at];
  }
  // The first byte from `at` on that is not Same.
  std::uint64_t SameUntil(std::uint64_t at) const {
    while (Same(at)) ++at;
    return at;
  }
  bool Target(std::uint64_t at, std::uint8_t& byte) const {
    byte = target_[at];
    return true;
  }
  std::uint32_t SourceCrc() const { return Crc32Of(source_); }
  std::uint32_t TargetCrc() const { return Crc32Of(target_); }

 private:
  std::span<const std::uint8_t> source_;
  std::span<const std::uint8_t> target_;
  std::size_t shared_;
};

// Two images known by their windows.
class WindowedImages {
 public:
  explicit WindowedImages(const ChangedImage& images) : images_(images) {}

  // The windows in order, apart, and within the images.
  bool Valid() const {
    std::uint64_t end = 0;
    for (const ChangedImage::Window& window : images_.windows) {
      if (window.source.size() != window.target.size() || window.offset < end ||
          window.offset + window.source.size() > images_.size) {
        return false;
      }
      end = window.offset + window.source.size() + PatchJoinGap + 1;
    }
    return true;
  }
  std::uint64_t SourceSize() const { return images_.size; }
  std::uint64_t TargetSize() const { return images_.size; }
  bool Same(std::uint64_t at) const {
    const ChangedImage::Window* window = Holding(at);
    return window == nullptr || window->source[at - window->offset] ==
                                    window->target[at - window->offset];
  }
  std::uint64_t SameUntil(std::uint64_t at) const {
    for (const ChangedImage::Window& window : images_.windows) {
      const std::uint64_t end = window.offset + window.source.size();
      if (end <= at) continue;
      for (std::uint64_t i = std::max(at, window.offset); i < end; ++i) {
        if (window.source[i - window.offset] !=
            window.target[i - window.offset]) {
          return i;
        }
      }
    }
    return images_.size;
  }
  bool Target(std::uint64_t at, std::uint8_t& byte) const {
    const ChangedImage::Window* window = Holding(at);
    if (window == nullptr) return false;
    byte = window->target[at - window->offset];
    return true;
  }
  std::uint32_t SourceCrc() const { return images_.sourceCrc; }
  std::uint32_t TargetCrc() const { return images_.targetCrc; }

 private:
  const ChangedImage::Window* Holding(std::uint64_t at) const {
    // The windows are few (a handful of tables): a look at each will do.
    for (const ChangedImage::Window& window : images_.windows) {
      if (at >= window.offset && at - window.offset < window.source.size()) {
        return &window;
      }
    }
    return nullptr;
  }

  const ChangedImage& images_;
};

// Appends the target's bytes [begin, end); false when one is not at hand.
template <typename Images>
bool PutTarget(Bytes& out, const Images& images, std::uint64_t begin,
               std::uint64_t end) {
  for (std::uint64_t at = begin; at < end; ++at) {
    std::uint8_t byte = 0;
    if (!images.Target(at, byte)) return false;
    out.push_back(byte);
  }
  return true;
}

template <typename Images>
std::optional<Bytes> BpsPatch(const Images& images) {
  Bytes out{'B', 'P', 'S', '1'};
  PutNumber(out, images.SourceSize());
  PutNumber(out, images.TargetSize());
  PutNumber(out, 0);  // no metadata
  const std::uint64_t size = images.TargetSize();
  std::uint64_t at = 0;
  while (at < size) {
    std::uint64_t end = at;
    if (images.Same(at)) {
      end = std::min(images.SameUntil(at), size);
      PutAction(out, SourceRead, end - at);
    } else {
      // Literal bytes up to the next unchanged byte; a single unchanged
      // byte between changed ones costs less as a literal than as an action
      // of its own.
      while (end < size &&
             (!images.Same(end) || (end + 1 < size && !images.Same(end + 1) &&
                                    end + 1 < images.SourceSize()))) {
        ++end;
      }
      PutAction(out, TargetRead, end - at);
      if (!PutTarget(out, images, at, end)) return std::nullopt;
    }
    at = end;
  }
  PutLittle32(out, images.SourceCrc());
  PutLittle32(out, images.TargetCrc());
  PutLittle32(out, Crc32Of(out));
  return out;
}

template <typename Images>
std::optional<Bytes> IpsPatch(const Images& images) {
  const std::uint64_t size = images.TargetSize();
  if (images.SourceSize() != size || size > IpsSizeLimit) return std::nullopt;
  constexpr std::uint64_t MaxRecord = 0xFFFF;
  // Unchanged bytes between two changed runs shorter than a record's own
  // five header bytes go into one record with both.
  constexpr std::uint64_t JoinedGap = 5;
  static_assert(JoinedGap < PatchJoinGap);
  Bytes out{'P', 'A', 'T', 'C', 'H'};
  const auto putRecord = [&](std::uint64_t begin, std::uint64_t end) {
    while (begin < end) {
      std::uint64_t start = begin;
      if (start == IpsEofOffset) --start;  // rewrites one unchanged byte
      const std::uint64_t stop = std::min(end, start + MaxRecord);
      const std::uint64_t length = stop - start;
      out.push_back(static_cast<std::uint8_t>(start >> 16));
      out.push_back(static_cast<std::uint8_t>(start >> 8));
      out.push_back(static_cast<std::uint8_t>(start));
      out.push_back(static_cast<std::uint8_t>(length >> 8));
      out.push_back(static_cast<std::uint8_t>(length));
      if (!PutTarget(out, images, start, stop)) return false;
      begin = stop;
    }
    return true;
  };
  std::uint64_t at = images.SameUntil(0);
  while (at < size) {
    const std::uint64_t begin = at;
    std::uint64_t end = at + 1;  // one past the last changed byte of the run
    std::uint64_t scan = end;
    while (scan < size && scan - end < JoinedGap) {
      if (!images.Same(scan)) end = scan + 1;
      ++scan;
    }
    if (!putRecord(begin, end)) return std::nullopt;
    at = images.SameUntil(end);
  }
  out.insert(out.end(), {'E', 'O', 'F'});
  return out;
}

}  // namespace

std::vector<std::uint8_t> MakeBpsPatch(std::span<const std::uint8_t> source,
                                       std::span<const std::uint8_t> target) {
  // Every byte of whole images is at hand.
  return *BpsPatch(WholeImages(source, target));
}

std::optional<std::vector<std::uint8_t>> MakeBpsPatch(
    const ChangedImage& images) {
  const WindowedImages windowed(images);
  if (!windowed.Valid()) return std::nullopt;
  return BpsPatch(windowed);
}

std::optional<std::vector<std::uint8_t>> MakeIpsPatch(
    std::span<const std::uint8_t> source,
    std::span<const std::uint8_t> target) {
  return IpsPatch(WholeImages(source, target));
}

std::optional<std::vector<std::uint8_t>> MakeIpsPatch(
    const ChangedImage& images) {
  const WindowedImages windowed(images);
  if (!windowed.Valid()) return std::nullopt;
  return IpsPatch(windowed);
}

}  // namespace zt8
