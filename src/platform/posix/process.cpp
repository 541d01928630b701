#include "platform/posix/process.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix/path_limit.h"

namespace zt8 {
namespace {

// The temporary files an interrupt removes. The handler reads a slot only
// while `used` says it is whole; the path is written before `used` is set
// and `used` cleared before the path changes. The program has one thread,
// so the handler can only come between two of these steps.
struct TemporarySlot {
  volatile sig_atomic_t used = 0;
  char path[kPathLimit] = {};
};
TemporarySlot temporaries[4];

const char* interruptLine = nullptr;
std::size_t interruptLineSize = 0;
volatile sig_atomic_t interruptOutput = STDERR_FILENO;

void EndRun(int signal) {
  for (TemporarySlot& slot : temporaries) {
    if (slot.used != 0) ::unlink(slot.path);
  }
  const int fd = interruptOutput;
  std::size_t done = 0;
  while (fd >= 0 && done < interruptLineSize) {
    const ssize_t n =
        ::write(fd, interruptLine + done, interruptLineSize - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  ::_exit(128 + signal);
}

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Opens something harmless on the lowest free descriptor: /dev/null, or
// where there is none (a bare chroot) the root folder, which can be neither
// written nor read as a file.
int OpenPlaceholder() {
  int fd = ::open("/dev/null", O_RDWR | O_NOCTTY);
  if (fd < 0) {
    fd = ::open("/", O_RDONLY | O_DIRECTORY);
  }
  return fd;
}

bool Ignore(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

bool PrepareProcess() {
#if defined(M_MMAP_THRESHOLD)
  // The files of a run are built in memory one after another, the largest
  // a few hundred kilobytes. Kept on the heap instead of in a mapping of
  // their own each, the memory one file leaves is taken by the next,
  // instead of being mapped, faulted in page by page and unmapped again.
  ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
  // Filled in order, so the lowest free descriptor is always the one that
  // is closed.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!IsClosed(fd)) {
      continue;
    }
    const int opened = OpenPlaceholder();
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return Ignore(SIGXFSZ) && Ignore(SIGPIPE);
}

bool EndOnInterrupt(std::string_view line) {
  interruptLine = line.data();
  interruptLineSize = line.size();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0) return false;
    // A signal ignored from the start (a run started with nohup, or in the
    // background of a script) stays ignored, as in every other program.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = EndRun;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    if (::sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

void SetInterruptOutput(int fd) { interruptOutput = fd; }

void NoteTemporary(const std::string& path) {
  if (path.size() >= kPathLimit) return;
  for (TemporarySlot& slot : temporaries) {
    if (slot.used != 0) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
}

void ForgetTemporary(const std::string& path) {
  for (TemporarySlot& slot : temporaries) {
    if (slot.used != 0 && path == slot.path) {
      slot.used = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
  }
}

}  // namespace zt8
