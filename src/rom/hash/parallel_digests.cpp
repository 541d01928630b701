#include "rom/hash/parallel_digests.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace zt8::hash {

Digests DigestSet::Final(unsigned which) {
  Digests digests;
  if (which & Crc32Digest) digests.crc32 = crc32.Final();
  if (which & Md5Digest) digests.md5 = md5.Final();
  // A known digest is returned even when `which` leaves out its bit.
  if (knownSha1) {
    digests.sha1 = *knownSha1;
  } else if (which & Sha1Digest) {
    digests.sha1 = sha1.Final();
  }
  if (knownSha256) {
    digests.sha256 = *knownSha256;
  } else if (which & Sha256Digest) {
    digests.sha256 = sha256.Final();
  }
  return digests;
}

namespace {

// The four digests, the slowest first, so that on few threads each gets a
// fair share: MD5 has no instructions of its own; SHA-256 and SHA-1 are
// slower still without theirs.
std::array<int, 4> SlowestFirst() {
  const bool sha = UsesShaInstructions();
  return {sha ? 1 : 3, sha ? 3 : 2, sha ? 2 : 1, 0};
}

void Update(DigestSet& set, int digest, Bytes bytes) {
  switch (digest) {
    case 0:
      set.crc32.Update(bytes);
      break;
    case 1:
      set.md5.Update(bytes);
      break;
    case 2:
      set.sha1.Update(bytes);
      break;
    default:
      set.sha256.Update(bytes);
      break;
  }
}

std::size_t LanesFor(std::size_t tasks) {
  return std::max<std::size_t>(1, std::min(tasks, ThreadsAtOnce()));
}

#if ZT8_HASH_THREADS
// Starts a thread for each of `lanes` lanes, running work(lane), as far as
// threads can be made; the lanes left without one are the caller's.
template <typename Work>
void StartLanes(std::vector<std::thread>& threads, std::size_t lanes,
                Work work) {
  threads.reserve(lanes);
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    try {
      threads.emplace_back([work, lane] { work(lane); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

// Tells the lanes' threads to stop, and waits until they have.
void StopLanes(std::mutex& mutex, bool& stopped, std::condition_variable& more,
               std::vector<std::thread>& threads) {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex, so a lane between testing its condition and going to sleep cannot miss
    // the wake-up.
    stopped = true;
  }
  more.notify_all();
  for (std::thread& thread : threads) thread.join();
}
#endif

}  // namespace

ParallelDigests::ParallelDigests(std::span<const DigestJob> jobs,
                                 const std::uint8_t* arrived) {
  const std::uint8_t* last = nullptr;
  for (const int digest : SlowestFirst()) {
    // Jobs are the inner loop, so equal digests sit side by side: with two full jobs and two
    // lanes, each lane gets one task of each kind.
    for (const DigestJob& job : jobs) {
      if ((job.digests & 1u << digest) == 0) continue;
      if ((digest == 2 && job.set->knownSha1) ||
          (digest == 3 && job.set->knownSha256)) {
        continue;
      }
      const std::uint8_t* begin = job.bytes.data();
      const std::uint8_t* end = begin + job.bytes.size();
      tasks_.push_back({job.set, begin, end, digest});
      if (last == nullptr || end > last) last = end;
    }
  }
  arrived_ = arrived != nullptr ? arrived : last;
#if ZT8_HASH_THREADS
  if (tasks_.empty()) return;  // nothing to compute: no thread
  // Work reads tasks_ and lanes_ without the mutex, so both must be final before the first thread
  // starts.
  lanes_ = LanesFor(tasks_.size());
  // The lanes without a thread are worked by Wait.
  StartLanes(threads_, lanes_, [this](std::size_t lane) { Work(lane); });
#endif
}

ParallelDigests::~ParallelDigests() {
#if ZT8_HASH_THREADS
  StopLanes(mutex_, stopped_, more_, threads_);
#endif
}

bool ParallelDigests::Advance(Task& task, const std::uint8_t* arrived) {
  // `arrived` may still lie before this task's run; then nothing is fed. For a run at offsets 100
  // to 200, a mark of 150 feeds 50 bytes and one of 250 feeds the other 50. An empty run is done
  // at once.
  const std::uint8_t* until = std::min(arrived, task.end);
  if (until > task.next) {
    Update(*task.set, task.digest,
           Bytes(task.next, static_cast<std::size_t>(until - task.next)));
    task.next = until;
  }
  return task.next == task.end;
}

void ParallelDigests::Work(std::size_t lane) {
#if ZT8_HASH_THREADS
  const std::uint8_t* arrived = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    arrived = arrived_;
  }
  for (;;) {
    bool done = true;
    for (std::size_t i = lane; i < tasks_.size(); i += lanes_) {
      // Advance stands left of && so that an unfinished task does not keep the later ones from
      // being fed.
      done = Advance(tasks_[i], arrived) && done;
    }
    if (done) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // Comparing with the mark last used catches an Arrived call made while this lane was hashing
    // unlocked.
    more_.wait(lock, [&] { return stopped_ || arrived_ != arrived; });
    if (stopped_) return;
    arrived = arrived_;
  }
#else
  (void)lane;
#endif
}

void ParallelDigests::Arrived(const std::uint8_t* arrived) {
#if ZT8_HASH_THREADS
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    arrived_ = arrived;
  }
  more_.notify_all();
#else
  arrived_ = arrived;
#endif
}

void ParallelDigests::Wait() {
  std::size_t started = 0;
#if ZT8_HASH_THREADS
  started = threads_.size();
#endif
  // With four lanes and two threads, the caller works lanes 2 and 3 here, before joining. The
  // joins return only if the last mark covered every task's end.
  for (std::size_t lane = started; lane < lanes_; ++lane) {
    for (std::size_t i = lane; i < tasks_.size(); i += lanes_) {
      Advance(tasks_[i], arrived_);
    }
  }
#if ZT8_HASH_THREADS
  for (std::thread& thread : threads_) thread.join();
  // Leaves the destructor nothing to join; joining a thread twice throws.
  threads_.clear();
#endif
}

StreamDigests::StreamDigests(DigestSet& set, unsigned digests,
                             std::size_t bufferSize, bool onThreads)
    : set_(set) {
  for (const int digest : SlowestFirst()) {
    if (digests & 1u << digest) digests_.push_back(digest);
  }
  for (ByteBuffer& buffer : buffers_) buffer.resize(bufferSize);
  lanes_ = LanesFor(digests_.size());
  fed_.assign(lanes_, 0);
#if !ZT8_HASH_THREADS
  (void)onThreads;
#else
  if (digests_.empty() || !onThreads) return;
  // The lanes without a thread are fed as pieces arrive.
  StartLanes(threads_, lanes_, [this](std::size_t lane) { Work(lane); });
#endif
}

StreamDigests::~StreamDigests() {
#if ZT8_HASH_THREADS
  StopLanes(mutex_, stopped_, more_, threads_);
#endif
}

void StreamDigests::Feed(std::size_t lane, std::uint64_t piece) {
  // Piece 5 lies in slot 1 of the four.
  const std::size_t slot = static_cast<std::size_t>(piece % BufferCount);
  const Bytes bytes(buffers_[slot].data(), sizes_[slot]);
  for (std::size_t i = lane; i < digests_.size(); i += lanes_) {
    Update(set_, digests_[i], bytes);
  }
}

std::uint64_t StreamDigests::FedByAll() const {
  return *std::min_element(fed_.begin(), fed_.end());
}

void StreamDigests::Work(std::size_t lane) {
#if ZT8_HASH_THREADS
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    more_.wait(lock, [&] {
      return stopped_ || arrived_ > fed_[lane] ||
             (lane == 0 && claimed_ < BufferCount);
    });
    if (stopped_) return;
    if (arrived_ == fed_[lane]) {
      // Nothing to feed yet: the first lane touches the pages of the next
      // buffer not handed out, so that the caller's reads into it, which
      // would otherwise be the first to touch them, only copy.
      const std::size_t slot = claimed_++;
      touching_[slot] = true;
      lock.unlock();
      std::memset(buffers_[slot].data(), 0, buffers_[slot].size());
      lock.lock();
      touching_[slot] = false;
      if (touchWaiter_) {
        touchWaiter_ = false;
        lock.unlock();
        freed_.notify_one();
        lock.lock();
      }
      continue;
    }
    const std::uint64_t piece = fed_[lane];
    lock.unlock();
    Feed(lane, piece);
    lock.lock();
    fed_[lane] = piece + 1;
    // The waiting caller is woken once what it waits for is there, and to
    // a free lock.
    if (wakeAt_ != NoWaiter && FedByAll() >= wakeAt_) {
      wakeAt_ = NoWaiter;
      lock.unlock();
      freed_.notify_one();
      lock.lock();
    }
  }
#else
  (void)lane;
#endif
}

std::span<std::uint8_t> StreamDigests::Next() {
  // The buffer of piece arrived_ held piece arrived_ - BufferCount. When
  // it is not free yet, the caller waits until half of the buffers are, and
  // then fills them one after another without waiting: it is woken once
  // for every few pieces, not for each (a wake-up costs the thread that
  // wakes as much as a good part of a piece's digest).
#if ZT8_HASH_THREADS
  if (arrived_ < BufferCount && !threads_.empty()) {
    // A buffer used for the first time: taken at once unless the first lane
    // is touching it.
    const auto slot = static_cast<std::size_t>(arrived_);
    std::unique_lock<std::mutex> lock(mutex_);
    if (claimed_ <= slot) {
      claimed_ = slot + 1;
    } else if (touching_[slot]) {
      touchWaiter_ = true;
      freed_.wait(lock, [&] { return !touching_[slot]; });
    }
  } else if (arrived_ >= BufferCount) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (FedByAll() + BufferCount <= arrived_) {
      const std::uint64_t wanted = arrived_ + RefillCount - BufferCount;
      wakeAt_ = wanted;
      freed_.wait(lock, [&] { return FedByAll() >= wanted; });
      wakeAt_ = NoWaiter;
    }
  }
#endif
  return buffers_[static_cast<std::size_t>(arrived_ % BufferCount)];
}

void StreamDigests::Arrived(std::size_t size) {
  // Stored before arrived_ goes up, because a lane may read the size as soon as it sees the new
  // count.
  sizes_[static_cast<std::size_t>(arrived_ % BufferCount)] = size;
  std::size_t started = 0;
#if ZT8_HASH_THREADS
  started = threads_.size();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++arrived_;
  }
  if (started != 0) more_.notify_all();
#else
  ++arrived_;
#endif
  // The lanes without a thread: fed here, at once.
  for (std::size_t lane = started; lane < lanes_; ++lane) {
    Feed(lane, arrived_ - 1);
    fed_[lane] = arrived_;
  }
}

void StreamDigests::Finish() {
#if ZT8_HASH_THREADS
  std::unique_lock<std::mutex> lock(mutex_);
  if (FedByAll() < arrived_) {
    wakeAt_ = arrived_;
    freed_.wait(lock, [&] { return FedByAll() == arrived_; });
    wakeAt_ = NoWaiter;
  }
  // Nothing more arrives: the threads end while the caller goes on, and
  // the destructor only has to join them.
  stopped_ = true;
  lock.unlock();
  more_.notify_all();
#endif
}

std::size_t ThreadsAtOnce() {
#if ZT8_HASH_THREADS
  return std::max(1u, std::thread::hardware_concurrency());
#else
  return 1;
#endif
}

}  // namespace zt8::hash
