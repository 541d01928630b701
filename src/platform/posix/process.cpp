#include "platform/posix/process.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace zt8 {
namespace {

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

}  // namespace zt8
