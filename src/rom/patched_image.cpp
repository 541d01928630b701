#include "rom/patched_image.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "rom/hash/hash.h"
#include "rom/hash/parallel_digests.h"

namespace zt8 {

namespace {

// The base is summed in chunks of this size, each read through one buffer
// of it that its reader uses again for the next.
constexpr std::size_t ChunkSize = 64 * 1024;

// The threads the checks start besides the one that waits for them.
constexpr std::size_t CheckThreads = PatchedImageReaders - 1;

// What is known of a chunk of the base once it is summed: its CRC32, and
// whether it could be read.
struct Chunk {
  std::uint32_t crc = 0;
  bool read = false;
};

}  // namespace

// What the image file and its checks share: the base file (read by both,
// one read at a time), the patch and its pieces, and the chunks of the
// base summed so far.
struct PatchedImageState {
  std::mutex baseLock;
  std::unique_ptr<File> base;
  std::vector<std::unique_ptr<File>> readers;  // each worker's own, if any
  std::uint32_t headerOffset = 0;
  std::vector<std::uint8_t> patch;
  std::vector<PatchPiece> pieces;
  PatchInfo info;

  // The places where a piece of the base begins or ends, and its end, in
  // order; the CRC32 of the base up to each (while the chunks are summed,
  // up to it from its chunk's start); the first mark of each chunk, and
  // one past the last chunk's.
  std::vector<std::uint64_t> marks;
  std::vector<std::uint32_t> upTo;
  std::vector<std::size_t> chunkMarks;
  std::vector<Chunk> chunks;
  std::atomic<std::size_t> nextChunk{0};
  std::mutex doneLock;
  std::condition_variable doneChanged;
  std::atomic<std::size_t> chunksDone{0};

  // The checks' answer, set by Finish.
  PatchError error = PatchError::None;
  bool read = true;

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

  void Plan();
  // Sums chunks not yet taken until there are none, reading the base
  // through `reader` (or, without one, through `base` one read at a time).
  void Work(File* reader);
  // Waits until every chunk is summed.
  void AwaitChunks();
  // Puts the chunks' CRC32s together and checks them.
  void Finish();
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

void PatchedImageState::Plan() {
  marks.reserve(pieces.size() * 2 + 1);
  for (const PatchPiece& piece : pieces) {
    if (piece.fromPatch) continue;
    marks.push_back(piece.from);
    marks.push_back(piece.from + piece.length);
  }
  marks.push_back(info.sourceSize);
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  upTo.resize(marks.size());
  const std::size_t count =
      static_cast<std::size_t>((info.sourceSize + ChunkSize - 1) / ChunkSize);
  chunks.resize(count);
  chunkMarks.resize(count + 1);
  std::size_t mark = 0;
  for (std::size_t c = 0; c <= count; ++c) {
    while (mark < marks.size() && marks[mark] < c * ChunkSize) ++mark;
    chunkMarks[c] = mark;
  }
}

void PatchedImageState::Work(File* reader) {
  std::vector<std::uint8_t> buffer;
  std::size_t done = 0;
  for (;;) {
    const std::size_t c = nextChunk.fetch_add(1, std::memory_order_relaxed);
    if (c >= chunks.size()) break;
    if (buffer.empty()) buffer.resize(ChunkSize);
    const std::uint64_t start = std::uint64_t{c} * ChunkSize;
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(ChunkSize, info.sourceSize - start));
    Chunk& chunk = chunks[c];
    chunk.read =
        reader != nullptr
            ? ReadFrom(*reader, headerOffset + start, buffer.data(), count)
            : ReadBase(headerOffset + start, buffer.data(), count);
    if (chunk.read) {
      hash::Crc32 crc;
      std::uint64_t at = start;
      for (std::size_t m = chunkMarks[c]; m < chunkMarks[c + 1]; ++m) {
        crc.Update(
            std::span(buffer).subspan(static_cast<std::size_t>(at - start),
                                      static_cast<std::size_t>(marks[m] - at)));
        at = marks[m];
        upTo[m] = crc.Final();
      }
      crc.Update(std::span(buffer).first(count).subspan(
          static_cast<std::size_t>(at - start)));
      chunk.crc = crc.Final();
    }
    ++done;
  }
  if (done == 0) return;
  if (chunksDone.fetch_add(done, std::memory_order_acq_rel) + done ==
      chunks.size()) {
    const std::lock_guard<std::mutex> hold(doneLock);
    doneChanged.notify_all();
  }
}

void PatchedImageState::AwaitChunks() {
  const auto summed = [this] {
    return chunksDone.load(std::memory_order_acquire) == chunks.size();
  };
#if ZT8_HASH_THREADS
  // What is left is a chunk a thread at most, a few microseconds: it is
  // waited for awake, as long as that, rather than woken up from.
  for (int spin = 0; spin < 1000 && !summed(); ++spin) {
    std::this_thread::yield();
  }
#endif
  std::unique_lock<std::mutex> hold(doneLock);
  doneChanged.wait(hold, summed);
}

void PatchedImageState::Finish() {
  // The CRC32s up to the marks, from their chunks' starts to the base's.
  std::uint32_t before = 0;  // the CRC32 of the base before the chunk
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    if (!chunks[c].read) {
      read = false;
      return;
    }
    const std::uint64_t start = std::uint64_t{c} * ChunkSize;
    for (std::size_t m = chunkMarks[c]; m < chunkMarks[c + 1]; ++m) {
      upTo[m] = hash::Crc32::Combine(before, upTo[m], marks[m] - start);
    }
    before = hash::Crc32::Combine(
        before, chunks[c].crc,
        std::min<std::uint64_t>(ChunkSize, info.sourceSize - start));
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
  // The target's CRC32, piece by piece. A piece of the base from s to e is
  // CRC(to e) - CRC(to s) run on through its length, and the CRC32 is
  // linear: the target so far and CRC(to s) are run on together.
  const auto crcAt = [this](std::uint64_t position) {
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
}

#if ZT8_HASH_THREADS
struct PatchedImageCheck::Worker {
  // The first thread, started here, starts the others: each costs the
  // thread that starts it some time.
  std::thread first;
  std::vector<std::thread> others;
};
#else
struct PatchedImageCheck::Worker {};
#endif

PatchedImageCheck::PatchedImageCheck(std::shared_ptr<PatchedImageState> state)
    : state_(std::move(state)), worker_(std::make_unique<Worker>()) {
  PatchedImageState& s = *state_;
  s.Plan();
#if ZT8_HASH_THREADS
  // Threads sum the chunks from now on; whoever waits for them sums what
  // is left, so that a thread slow to start, or none, only costs time.
  const std::size_t threads = std::min<std::size_t>(
      {CheckThreads, s.chunks.size(),
       std::max(1u, std::thread::hardware_concurrency()) - 1});
  if (threads != 0) {
    Worker& worker = *worker_;
    try {
      worker.first = std::thread([state = state_, &worker, threads] {
        worker.others.reserve(threads - 1);
        for (std::size_t i = 1; i < threads; ++i) {
          File* reader =
              i < state->readers.size() ? state->readers[i].get() : nullptr;
          try {
            worker.others.emplace_back(
                [state, reader] { state->Work(reader); });
          } catch (const std::system_error&) {
            break;
          }
        }
        state->Work(state->readers.empty() ? nullptr : state->readers[0].get());
      });
    } catch (const std::system_error&) {
      // None: the waiting thread sums every chunk.
    }
  }
#else
  // No threads: the checks are made at once.
  (void)CheckThreads;
  s.Work(nullptr);
  s.Finish();
  finished_ = true;
#endif
}

PatchedImageCheck::~PatchedImageCheck() {
  PatchInfo info;
  bool read = true;
  (void)Wait(info, read);
#if ZT8_HASH_THREADS
  // The first thread has started the others once it has ended.
  if (worker_->first.joinable()) worker_->first.join();
  for (std::thread& thread : worker_->others) thread.join();
#endif
}

PatchError PatchedImageCheck::Wait(PatchInfo& info, bool& read) {
  PatchedImageState& s = *state_;
  if (!finished_) {
    const std::size_t mine = CheckThreads;
    s.Work(mine < s.readers.size() ? s.readers[mine].get() : nullptr);
    s.AwaitChunks();
    s.Finish();
    finished_ = true;
  }
  info = s.info;
  read = s.read;
  return s.error;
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
