#include "rom/patched_image.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "rom/hash/hash.h"
#include "rom/hash/parallel_digests.h"

namespace zt8 {

// A part of the base summed on its own: from `start` to `end`, and the
// marks within it, its CRC32 and those up to each mark counted from
// `start`.
struct BaseLane {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::size_t firstMark = 0;
  std::size_t endMark = 0;
  File* reader = nullptr;  // the lane's own file on the base, if any
  std::uint32_t crc = 0;
  bool read = true;
};

// What the image file and its checks share: the base file (read by both,
// one read at a time), the patch and its pieces.
struct PatchedImageState {
  std::mutex baseLock;
  std::unique_ptr<File> base;
  std::vector<std::unique_ptr<File>> readers;  // each lane's own, if any
  std::uint32_t headerOffset = 0;
  std::vector<std::uint8_t> patch;
  std::vector<PatchPiece> pieces;
  PatchInfo info;

  // Reads `count` bytes of the base file at `position`, all of them.
  bool ReadBase(std::uint64_t position, std::uint8_t* to, std::size_t count) {
    const std::lock_guard<std::mutex> hold(baseLock);
    return ReadFrom(*base, position, to, count);
  }
  static bool ReadFrom(File& file, std::uint64_t position, std::uint8_t* to,
                       std::size_t count) {
    std::size_t got = 0;
    return position <= UINT32_MAX &&
           file.Seek(static_cast<std::uint32_t>(position)) &&
           file.Read(to, count, got) && got == count;
  }

  // The checks' answer, set by Check.
  PatchError error = PatchError::None;
  bool read = true;

  void Check();
  // Reads the lane's part of the base and sums it.
  void Stream(BaseLane& lane, const std::vector<std::uint64_t>& marks,
              std::vector<std::uint32_t>& upTo);
};

namespace {

// The base is read for its CRC32 through one buffer of this size, used
// again for every piece of it.
constexpr std::size_t CheckBuffer = 64 * 1024;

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
    auto piece = std::upper_bound(
        state.pieces.begin(), state.pieces.end(), first,
        [](std::uint64_t at, const PatchPiece& p) { return at < p.target; });
    --piece;  // the pieces cover the image from 0
    for (; got < count; ++piece) {
      const std::uint64_t at = position_ - state.headerOffset;
      const std::uint64_t into = at - piece->target;
      const auto take = static_cast<std::size_t>(
          std::min<std::uint64_t>(count - got, piece->length - into));
      if (piece->fromPatch) {
        std::memcpy(out + got, state.patch.data() + piece->from + into, take);
      } else if (!state.ReadBase(state.headerOffset + piece->from + into,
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

namespace {
// The lanes the base is summed in: one for each 1 MiB, at most four (the
// reads are one at a time: more would wait on them).
std::size_t LanesFor(std::uint64_t size) {
  std::size_t lanes = static_cast<std::size_t>(
      std::min<std::uint64_t>(4, std::max<std::uint64_t>(1, size >> 20)));
#if ZT8_HASH_THREADS
  lanes = std::min<std::size_t>(
      lanes, std::max(1u, std::thread::hardware_concurrency()));
#else
  lanes = 1;
#endif
  return lanes;
}

// Runs run(lane) for every lane, the first here and each other on a thread
// of its own as far as threads can be made, and waits for them all.
template <typename Run>
void RunLanes(std::vector<BaseLane>& lanes, const Run& run) {
#if ZT8_HASH_THREADS
  std::vector<std::thread> threads;
  threads.reserve(lanes.size());
  std::size_t started = 1;
  for (; started < lanes.size(); ++started) {
    try {
      threads.emplace_back([&run, &lanes, started] { run(lanes[started]); });
    } catch (const std::system_error&) {
      break;
    }
  }
  run(lanes[0]);
  for (std::size_t i = started; i < lanes.size(); ++i) run(lanes[i]);
  for (std::thread& thread : threads) thread.join();
#else
  for (BaseLane& lane : lanes) run(lane);
#endif
}

}  // namespace

void PatchedImageState::Stream(BaseLane& lane,
                               const std::vector<std::uint64_t>& marks,
                               std::vector<std::uint32_t>& upTo) {
  std::vector<std::uint8_t> buffer(CheckBuffer);
  hash::Crc32 crc;
  std::size_t mark = lane.firstMark;
  for (std::uint64_t at = lane.start; at < lane.end;) {
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer.size(), lane.end - at));
    if (lane.reader != nullptr
            ? !ReadFrom(*lane.reader, headerOffset + at, buffer.data(), count)
            : !ReadBase(headerOffset + at, buffer.data(), count)) {
      lane.read = false;
      return;
    }
    const std::uint64_t end = at + count;
    while (at < end) {
      while (mark < lane.endMark && marks[mark] == at) {
        upTo[mark++] = crc.Final();
      }
      const std::uint64_t stop =
          mark < lane.endMark ? std::min(end, marks[mark]) : end;
      crc.Update(
          std::span(buffer).subspan(static_cast<std::size_t>(at + count - end),
                                    static_cast<std::size_t>(stop - at)));
      at = stop;
    }
  }
  lane.crc = crc.Final();
}

void PatchedImageState::Check() {
  // The places where a piece of the base begins or ends, and its end: the
  // CRC32 of the base up to each is kept on the way through it.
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

  // The base in lanes of whole buffers, each read and summed on a thread
  // of its own (the reads one at a time, the sums at once); each lane's
  // CRC32s count from its own start, and are carried on after.
  std::vector<BaseLane> lanes(LanesFor(info.sourceSize));
  const std::uint64_t buffers =
      (info.sourceSize + CheckBuffer - 1) / CheckBuffer;
  std::size_t mark = 0;
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    BaseLane& lane = lanes[i];
    lane.start =
        std::min(info.sourceSize, buffers * i / lanes.size() * CheckBuffer);
    lane.end = std::min(info.sourceSize,
                        buffers * (i + 1) / lanes.size() * CheckBuffer);
    if (i < readers.size()) lane.reader = readers[i].get();
    lane.firstMark = mark;
    while (mark < marks.size() && marks[mark] < lane.end) ++mark;
    lane.endMark = mark;
  }
  const auto run = [&](BaseLane& lane) { Stream(lane, marks, upTo); };
  RunLanes(lanes, run);
  std::uint32_t before = 0;  // the CRC32 of the base before the lane
  for (const BaseLane& lane : lanes) {
    if (!lane.read) {
      read = false;
      return;
    }
    for (std::size_t m = lane.firstMark; m < lane.endMark; ++m) {
      upTo[m] = hash::Crc32::Combine(before, upTo[m], marks[m] - lane.start);
    }
    before = hash::Crc32::Combine(before, lane.crc, lane.end - lane.start);
  }
  upTo.back() = before;  // the base's end, the last mark
  // As ApplyPatch checks the base: the source, or else the target.
  info.baseCrc = before;
  if (info.baseCrc != info.sourceCrc) {
    error = info.sourceSize == info.targetSize && info.baseCrc == info.targetCrc
                ? PatchError::AlreadyApplied
                : PatchError::WrongSource;
    return;
  }
  // The target's CRC32, piece by piece: a piece of the base is the CRC32
  // up to its end less that up to its start, run on through its length.
  const auto crcAt = [&](std::uint64_t position) {
    return upTo[static_cast<std::size_t>(
        std::lower_bound(marks.begin(), marks.end(), position) -
        marks.begin())];
  };
  std::uint32_t target = 0;
  for (const PatchPiece& piece : pieces) {
    std::uint32_t part = 0;
    if (piece.fromPatch) {
      hash::Crc32 bytes;
      bytes.Update(
          std::span(patch).subspan(static_cast<std::size_t>(piece.from),
                                   static_cast<std::size_t>(piece.length)));
      part = bytes.Final();
    } else {
      part = crcAt(piece.from + piece.length) ^
             hash::Crc32::Combine(crcAt(piece.from), 0, piece.length);
    }
    target = hash::Crc32::Combine(target, part, piece.length);
  }
  info.resultCrc = target;
  error = target == info.targetCrc ? PatchError::None : PatchError::TargetCrc;
}

#if ZT8_HASH_THREADS
struct PatchedImageCheck::Worker {
  std::thread thread;
};
#else
struct PatchedImageCheck::Worker {};
#endif

PatchedImageCheck::PatchedImageCheck(std::shared_ptr<PatchedImageState> state)
    : state_(std::move(state)) {
#if ZT8_HASH_THREADS
  // Where no thread can be started, the checks are made at once.
  try {
    worker_ = std::make_unique<Worker>();
    worker_->thread = std::thread([state = state_] { state->Check(); });
    return;
  } catch (const std::system_error&) {
    worker_.reset();
  }
#endif
  state_->Check();
}

PatchedImageCheck::~PatchedImageCheck() {
  PatchInfo info;
  bool read = true;
  (void)Wait(info, read);
}

PatchError PatchedImageCheck::Wait(PatchInfo& info, bool& read) {
#if ZT8_HASH_THREADS
  if (worker_ && worker_->thread.joinable()) worker_->thread.join();
#endif
  info = state_->info;
  read = state_->read;
  return state_->error;
}

PatchError OpenPatchedImage(std::vector<std::uint8_t>& patch,
                            std::unique_ptr<File>& base,
                            std::vector<std::unique_ptr<File>>& readers,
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
  state->readers = std::move(readers);
  state->headerOffset = headerOffset;
  state->patch = std::move(patch);
  state->info = info;
  image.image = std::make_unique<PatchedImageFile>(state);
  image.check = std::make_unique<PatchedImageCheck>(std::move(state));
  return PatchError::None;
}

}  // namespace zt8
