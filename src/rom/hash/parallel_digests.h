// The four digests of runs of bytes, computed at once while the bytes are
// still arriving: each digest of each run is a task, and the tasks are
// shared out among as many threads as the machine runs at a time. Each
// thread feeds its digests whatever has arrived and then waits for more, so
// that reading a file and hashing it overlap. Where there are no threads
// (the browser build without them), or none can be started, the caller
// computes the digests in Wait.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/rom_info.h"
#include "rom/byte_buffer.h"
#include "rom/hash/hash.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define ZT8_HASH_THREADS 1
#include <condition_variable>
#include <mutex>
#include <thread>
#else
#define ZT8_HASH_THREADS 0
#endif

namespace zt8::hash {

// How many threads the machine runs at a time; 1 where there are none.
std::size_t ThreadsAtOnce();

// Which of the four digests a job computes: a set of these bits.
enum DigestKind : unsigned {
  Crc32Digest = 1,
  Md5Digest = 2,
  Sha1Digest = 4,
  Sha256Digest = 8,
  AllDigests = 15,
};

// The four digests of one run of bytes, fed piece by piece. A digest known
// beforehand (the system worked it out) is not fed: Final gives it as it is.
struct DigestSet {
  Crc32 crc32;
  Md5 md5;
  Sha1 sha1;
  Sha256 sha256;
  std::optional<Sha1::Digest> knownSha1;
  std::optional<Sha256::Digest> knownSha256;

  // The digests of `which` (DigestKind bits); the others are left zero.
  Digests Final(unsigned which = AllDigests);
};

// A run of bytes for a set of digests, and which of them to compute.
struct DigestJob {
  DigestSet* set;
  Bytes bytes;
  unsigned digests = AllDigests;
};

class ParallelDigests {
 public:
  // Starts feeding each job's bytes to its set's digests (those the job
  // names). The jobs'
  // bytes lie in one buffer, which is filled from its start: the bytes
  // before `arrived` are there now (null: all of them are). The sets and
  // the buffer must stay until Wait has returned; two jobs must not share a
  // set.
  ParallelDigests(std::span<const DigestJob> jobs, const std::uint8_t* arrived);
  // Stops the work if Wait was not called (the sets are then unfinished).
  ~ParallelDigests();
  ParallelDigests(const ParallelDigests&) = delete;
  ParallelDigests& operator=(const ParallelDigests&) = delete;

  // The buffer now holds the bytes before `arrived`.
  void Arrived(const std::uint8_t* arrived);
  // Once every byte has arrived: returns when every digest has been fed.
  void Wait();

 private:
  struct Task {
    DigestSet* set;
    const std::uint8_t* next;  // the first byte not yet fed
    const std::uint8_t* end;
    int digest;  // 0 CRC-32, 1 MD5, 2 SHA-1, 3 SHA-256
  };
  // Feeds thread `lane`'s tasks what has arrived, until they are done.
  void Work(std::size_t lane);
  // Feeds one task the bytes before `arrived`; true once it is done.
  static bool Advance(Task& task, const std::uint8_t* arrived);

  std::vector<Task> tasks_;
  std::size_t lanes_ = 1;  // task i belongs to lane i % lanes_
  const std::uint8_t* arrived_ = nullptr;
#if ZT8_HASH_THREADS
  bool stopped_ = false;
  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<std::thread> threads_;  // thread i works lane i
#endif
};

// The digests of one run of bytes read a piece at a time into a few
// buffers that are used again and again, so that a file of any size is
// hashed in the same small memory: threads of their own (one for each
// digest asked for, as far as the machine runs them at a time) feed each
// piece to the digests while the next ones are read, and a buffer is handed
// out again only once every digest has been fed from it; a caller that
// has to wait for one is woken once half of them are free. While the first
// thread has nothing to feed it touches the pages of the buffers not yet
// handed out, which the caller's reads would otherwise be the first to touch.
// Where there are no threads, each piece is fed as it is handed over.
class StreamDigests {
 public:
  static constexpr std::size_t BufferCount = 4;
  // How many buffers a caller that had to wait for one fills before it
  // waits again.
  static constexpr std::size_t RefillCount = BufferCount / 2;

  // `set` must stay until Finish has returned. Without `onThreads`, the
  // digests are fed by the caller's thread as each piece arrives.
  StreamDigests(DigestSet& set, unsigned digests, std::size_t bufferSize,
                bool onThreads = true);
  // Stops the work if Finish was not called (the set is then unfinished).
  ~StreamDigests();
  StreamDigests(const StreamDigests&) = delete;
  StreamDigests& operator=(const StreamDigests&) = delete;

  // The buffer the next piece is read into, `bufferSize` bytes: it waits,
  // if need be, until the digests are done with the piece read into it
  // BufferCount pieces ago. It stays as read until then.
  std::span<std::uint8_t> Next();
  // The first `size` bytes of the buffer Next gave are the next piece.
  void Arrived(std::size_t size);
  // Returns once every piece has been fed to every digest; no piece may
  // follow. The threads end meanwhile.
  void Finish();

 private:
  // Feeds lane `lane`'s digests every piece that arrives, until stopped.
  void Work(std::size_t lane);
  // Feeds the digests of `lane` piece number `piece`.
  void Feed(std::size_t lane, std::uint64_t piece);
  // The number of pieces every lane has fed.
  std::uint64_t FedByAll() const;

  DigestSet& set_;
  std::vector<int> digests_;  // 0 CRC-32, 1 MD5, 2 SHA-1, 3 SHA-256
  std::size_t lanes_ = 1;     // digest i belongs to lane i % lanes_
  std::array<ByteBuffer, BufferCount> buffers_;
  std::array<std::size_t, BufferCount> sizes_{};
  std::uint64_t arrived_ = 0;       // pieces handed over
  std::vector<std::uint64_t> fed_;  // for each lane, the pieces it has fed
#if ZT8_HASH_THREADS
  bool stopped_ = false;
  mutable std::mutex mutex_;
  std::condition_variable more_;   // a piece arrived, or stop
  std::condition_variable freed_;  // a lane fed what the caller waits for
  // The pieces every lane must have fed before the caller, who waits, is
  // woken; NoWaiter while it does not wait.
  static constexpr std::uint64_t NoWaiter = UINT64_MAX;
  std::uint64_t wakeAt_ = NoWaiter;
  // The buffers handed out or being touched, from the first; those being
  // touched, and whether the caller waits for one of them.
  std::size_t claimed_ = 1;
  std::array<bool, BufferCount> touching_{};
  bool touchWaiter_ = false;
  std::vector<std::thread> threads_;
#endif
};

}  // namespace zt8::hash
