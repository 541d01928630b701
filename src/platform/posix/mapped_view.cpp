#include "platform/posix/mapped_view.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace zt8 {
namespace {

// The views open now, for the handler: where each one's mapping begins and
// ends, and whether a part of it was lost. A slot is taken by setting
// `end` then `begin`, and given back by clearing `begin` before the mapping
// goes; the handler looks only at slots whose `begin` is set.
struct ViewSlot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> lost{false};
};
ViewSlot slots[4];
std::mutex slotsTaken;  // taking and giving back, not the handler

std::uintptr_t pageSize = 0;
struct sigaction before {};  // what handled bus errors before
bool guarded = false;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (info->si_code == BUS_ADRERR) {
    for (ViewSlot& slot : slots) {
      const std::uintptr_t begin = slot.begin.load();
      const std::uintptr_t end = slot.end.load();
      if (begin == 0 || address < begin || address >= end) continue;
      // Zeros from the page read to the view's end: the read made again,
      // and every later one, then finds memory. mmap is one system call
      // here, which does nothing a signal could have interrupted half-way.
      const std::uintptr_t page = address & ~(pageSize - 1);
      if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) != MAP_FAILED) {
        slot.lost.store(true);
        return;
      }
    }
  }
  // Not a view's: as if this handler were not there.
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    if (before.sa_sigaction != nullptr) {
      before.sa_sigaction(signal, info, context);
      return;
    }
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
    return;
  }
  // The default: the bus error, sent again, ends the program as it would
  // have (it is held until this handler returns).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
  ::raise(signal);
}

bool Guard() {
  static std::once_flag once;
  std::call_once(once, [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    pageSize = static_cast<std::uintptr_t>(size);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    guarded = ::sigaction(SIGBUS, &action, &before) == 0;
  });
  return guarded;
}

class MappedView final : public FileView {
 public:
  MappedView(ViewSlot& slot, void* mapping, std::size_t length,
             const std::uint8_t* bytes, std::size_t count)
      : slot_(slot),
        mapping_(mapping),
        length_(length),
        bytes_(bytes),
        count_(count) {}
  ~MappedView() override {
    const std::lock_guard<std::mutex> hold(slotsTaken);
    slot_.begin.store(0);
    ::munmap(mapping_, length_);
  }

  std::span<const std::uint8_t> Bytes() const override {
    return {bytes_, count_};
  }
  bool Intact() const override { return !slot_.lost.load(); }

 private:
  ViewSlot& slot_;
  void* mapping_;
  std::size_t length_;
  const std::uint8_t* bytes_;
  std::size_t count_;
};

}  // namespace

std::unique_ptr<FileView> MapFileView(int fd, std::uint64_t from,
                                      std::size_t count) {
  if (count == 0 || !Guard()) return nullptr;
  const std::lock_guard<std::mutex> hold(slotsTaken);
  ViewSlot* free = nullptr;
  for (ViewSlot& slot : slots) {
    if (slot.begin.load() == 0) {
      free = &slot;
      break;
    }
  }
  if (free == nullptr) return nullptr;
  const std::uint64_t start = from & ~std::uint64_t{pageSize - 1};
  const auto lead = static_cast<std::size_t>(from - start);
  if (count > SIZE_MAX - lead) return nullptr;
  const std::size_t length = lead + count;
  int flags = MAP_PRIVATE;
#if defined(MAP_POPULATE)
  // Every page at once: far cheaper than a fault for each group of pages.
  flags |= MAP_POPULATE;
#endif
  void* mapping =
      ::mmap(nullptr, length, PROT_READ, flags, fd, static_cast<off_t>(start));
  if (mapping == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(mapping);
  free->lost.store(false);
  free->end.store(begin + length);
  free->begin.store(begin);
  return std::make_unique<MappedView>(
      *free, mapping, length, static_cast<const std::uint8_t*>(mapping) + lead,
      count);
}

}  // namespace zt8
