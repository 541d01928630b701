#include "rom/hash/parallel_digests.h"

#include <algorithm>
#include <system_error>

namespace zt8::hash {

Digests DigestSet::Final(unsigned which) {
  Digests digests;
  if (which & Crc32Digest) digests.crc32 = crc32.Final();
  if (which & Md5Digest) digests.md5 = md5.Final();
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

ParallelDigests::ParallelDigests(std::span<const DigestJob> jobs,
                                 const std::uint8_t* arrived) {
  // The slowest digests first, so that on few threads each gets a fair
  // share: MD5 has no instructions of its own; SHA-256 and SHA-1 are slower
  // still without theirs.
  const bool sha = UsesShaInstructions();
  const int order[4] = {sha ? 1 : 3, sha ? 3 : 2, sha ? 2 : 1, 0};
  const std::uint8_t* last = nullptr;
  for (const int digest : order) {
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
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  lanes_ = std::max<std::size_t>(1, std::min(tasks_.size(), cores));
  threads_.reserve(lanes_);
  for (std::size_t lane = 0; lane < lanes_; ++lane) {
    try {
      threads_.emplace_back([this, lane] { Work(lane); });
    } catch (const std::system_error&) {
      break;  // the lanes without a thread are worked by Wait
    }
  }
#endif
}

ParallelDigests::~ParallelDigests() {
#if ZT8_HASH_THREADS
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  more_.notify_all();
  for (std::thread& thread : threads_) thread.join();
#endif
}

bool ParallelDigests::Advance(Task& task, const std::uint8_t* arrived) {
  const std::uint8_t* until = std::min(arrived, task.end);
  if (until > task.next) {
    const Bytes bytes(task.next, static_cast<std::size_t>(until - task.next));
    switch (task.digest) {
      case 0:
        task.set->crc32.Update(bytes);
        break;
      case 1:
        task.set->md5.Update(bytes);
        break;
      case 2:
        task.set->sha1.Update(bytes);
        break;
      default:
        task.set->sha256.Update(bytes);
        break;
    }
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
      done = Advance(tasks_[i], arrived) && done;
    }
    if (done) return;
    std::unique_lock<std::mutex> lock(mutex_);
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
  for (std::size_t lane = started; lane < lanes_; ++lane) {
    for (std::size_t i = lane; i < tasks_.size(); i += lanes_) {
      Advance(tasks_[i], arrived_);
    }
  }
#if ZT8_HASH_THREADS
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
#endif
}

}  // namespace zt8::hash
