#include "rom/patched_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "rom/hash/hash.h"

namespace zt8 {

namespace {

// The base is summed in chunks of this size, each read into one buffer
// used again for the next.
constexpr std::size_t ChunkSize = 64 * 1024;

}  // namespace

// What the image file and its checks share: the base file, the patch and
// its pieces. One thread at a time reads through them.
struct PatchedImageState {
  std::unique_ptr<File> base;
  std::uint32_t headerOffset = 0;
  std::vector<std::uint8_t> patch;
  std::vector<PatchPiece> pieces;
  PatchInfo info;

  // Reads `count` bytes of the base file at `position`, all of them.
  bool ReadBase(std::uint64_t position, std::uint8_t* to, std::size_t count) {
    std::size_t got = 0;
    return position <= UINT32_MAX &&
           base->Seek(static_cast<std::uint32_t>(position)) &&
           base->Read(to, count, got) && got == count;
  }

  // The checks: false when the base could not be read to its end, else
  // `error` says what they found and `info` has the CRC32s.
  bool Check(PatchError& error);
};

namespace {

class PatchedImageFile final : public File {
 public:
  explicit PatchedImageFile(std::shared_ptr<PatchedImageState> state)
      : state_(std::move(state)) {}

  bool Size(std::uint64_t& size) override {
    size = state_->headerOffset + state_->info.targetSize;
    return true;
  }
  bool Seek(std::uint32_t position) override {
    position_ = position;
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    got = 0;
    PatchedImageState& state = *state_;
    std::uint64_t size = 0;
    (void)Size(size);
    if (position_ >= size) return true;
    count = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, size - position_));
    // The copier header, as the base has it.
    if (position_ < state.headerOffset) {
      const auto take = static_cast<std::size_t>(
          std::min<std::uint64_t>(count, state.headerOffset - position_));
      if (!state.ReadBase(position_, out, take)) return false;
      got += take;
      position_ += take;
    }
    if (got == count) return true;
    const std::uint64_t first = position_ - state.headerOffset;
    const std::uint64_t end = first + (count - got);
    auto piece = std::upper_bound(
        state.pieces.begin(), state.pieces.end(), first,
        [](std::uint64_t at, const PatchPiece& p) { return at < p.target; });
    --piece;  // the pieces cover the image from 0
    // A patch leaves most of the image where the base has it: when more
    // than one piece here does, the base under the whole read is read at
    // once, and only the other pieces are read apart.
    const auto inPlace = [](const PatchPiece& p) {
      return !p.fromPatch && p.from == p.target;
    };
    const std::uint64_t baseEnd = std::min(end, state.info.sourceSize);
    std::size_t placed = 0;
    for (auto p = piece; p != state.pieces.end() && p->target < end; ++p) {
      if (inPlace(*p)) ++placed;
    }
    const bool whole = placed > 1 && first < baseEnd;
    if (whole && !state.ReadBase(state.headerOffset + first, out + got,
                                 static_cast<std::size_t>(baseEnd - first))) {
      return false;
    }
    for (; got < count; ++piece) {
      const std::uint64_t at = position_ - state.headerOffset;
      const std::uint64_t into = at - piece->target;
      const auto take = static_cast<std::size_t>(
          std::min<std::uint64_t>(count - got, piece->length - into));
      if (piece->fromPatch) {
        std::memcpy(out + got, state.patch.data() + piece->from + into, take);
      } else if ((!whole || !inPlace(*piece)) &&
                 !state.ReadBase(state.headerOffset + piece->from + into,
                                 out + got, take)) {
        return false;
      }
      got += take;
      position_ += take;
    }
    return true;
  }
  bool Write(const void*, std::size_t) override { return false; }

 private:
  std::shared_ptr<PatchedImageState> state_;
  std::uint64_t position_ = 0;
};

}  // namespace

bool PatchedImageState::Check(PatchError& error) {
  // The places where a piece of the base begins or ends, and its end, in
  // order, and the CRC32 of the base up to each, from one pass over it.
  std::vector<std::uint64_t> marks;
  marks.reserve(pieces.size() * 2 + 1);
  for (const PatchPiece& piece : pieces) {
    if (piece.fromPatch) continue;
    marks.push_back(piece.from);
    marks.push_back(piece.from + piece.length);
  }
  marks.push_back(info.sourceSize);
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  std::vector<std::uint32_t> upTo(marks.size());
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
      std::min<std::uint64_t>(ChunkSize, info.sourceSize)));
  hash::Crc32 crc;
  std::size_t m = 0;
  for (std::uint64_t start = 0;;) {
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(ChunkSize, info.sourceSize - start));
    if (count != 0 && !ReadBase(headerOffset + start, buffer.data(), count)) {
      return false;
    }
    const std::span<const std::uint8_t> chunk(buffer.data(), count);
    const std::uint64_t end = start + count;
    std::uint64_t at = start;
    for (; m < marks.size() && marks[m] <= end; ++m) {
      crc.Update(chunk.subspan(static_cast<std::size_t>(at - start),
                               static_cast<std::size_t>(marks[m] - at)));
      at = marks[m];
      upTo[m] = crc.Final();
    }
    crc.Update(chunk.subspan(static_cast<std::size_t>(at - start)));
    if (end == info.sourceSize) break;
    start = end;
  }

  // As ApplyPatch checks the base: the source, or else the target.
  info.baseCrc = upTo.back();  // the base's end, the last mark
  if (info.baseCrc != info.sourceCrc) {
    error = info.sourceSize == info.targetSize && info.baseCrc == info.targetCrc
                ? PatchError::AlreadyApplied
                : PatchError::WrongSource;
    return true;
  }
  // The target's CRC32, piece by piece. A piece of the base from s to e is
  // CRC(to e) - CRC(to s) run on through its length, and the CRC32 is
  // linear: the target so far and CRC(to s) are run on together.
  const auto crcAt = [&marks, &upTo](std::uint64_t position) {
    return upTo[static_cast<std::size_t>(
        std::lower_bound(marks.begin(), marks.end(), position) -
        marks.begin())];
  };
  std::uint32_t target = 0;
  for (const PatchPiece& piece : pieces) {
    if (piece.fromPatch) {
      hash::Crc32 bytes;
      bytes.Update(
          std::span(patch).subspan(static_cast<std::size_t>(piece.from),
                                   static_cast<std::size_t>(piece.length)));
      target = hash::Crc32::Combine(target, bytes.Final(), piece.length);
    } else {
      target =
          hash::Crc32::Combine(target ^ crcAt(piece.from),
                               crcAt(piece.from + piece.length), piece.length);
    }
  }
  info.resultCrc = target;
  error = target == info.targetCrc ? PatchError::None : PatchError::TargetCrc;
  return true;
}

PatchedImageCheck::PatchedImageCheck(std::shared_ptr<PatchedImageState> state)
    : state_(std::move(state)) {}

PatchedImageCheck::~PatchedImageCheck() = default;

PatchError PatchedImageCheck::Wait(PatchInfo& info, bool& read) {
  if (!finished_) {
    read_ = state_->Check(error_);
    finished_ = true;
  }
  info = state_->info;
  read = read_;
  return error_;
}

PatchError OpenPatchedImage(std::vector<std::uint8_t>& patch,
                            std::unique_ptr<File>& base,
                            std::uint32_t headerOffset, std::uint64_t baseSize,
                            PatchInfo& info, PatchedImage& image) {
  // A target in more pieces than this is made whole: its reads would cost
  // more than the pieces save.
  constexpr std::size_t PieceLimit = 1 << 16;
  auto state = std::make_shared<PatchedImageState>();
  const PatchError error = PlanBps(patch, info, state->pieces, PieceLimit);
  if (error != PatchError::None || state->pieces.empty() ||
      baseSize < headerOffset || baseSize - headerOffset != info.sourceSize) {
    return error;
  }
  state->base = std::move(base);
  state->headerOffset = headerOffset;
  state->patch = std::move(patch);
  state->info = info;
  image.image = std::make_unique<PatchedImageFile>(state);
  image.check = std::make_unique<PatchedImageCheck>(std::move(state));
  return PatchError::None;
}

}  // namespace zt8
