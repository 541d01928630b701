// Writing files whole on POSIX systems: a new file under a unique name in
// the same folder, renamed over the old one once complete (rename replaces
// a file in one step, so a reader sees the old file or the new one).
#include "platform/output_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace zt8 {
namespace {

class TemporaryFile final : public File {
 public:
  explicit TemporaryFile(int fd) : fd_(fd) {}
  ~TemporaryFile() override { ::close(fd_); }

  bool Size(std::uint64_t& size) override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
  }
  bool Seek(std::uint32_t position) override {
    return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) ==
           static_cast<off_t>(position);
  }
  bool Read(void*, std::size_t, std::size_t& got) override {
    got = 0;
    return false;  // written only
  }
  // A failed write leaves the file incomplete; it is removed, not kept, so
  // nothing needs taking back.
  bool Write(const void* data, std::size_t count) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (count > 0) {
      const ssize_t n = ::write(fd_, bytes, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes += n;
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

// True when `path` is a regular file that some open holds locked: the ROM
// this run reads (it holds an flock and a record lock), or a file another
// program locked. Renaming over it would take its name away: a ROM named
// like an export would be gone. A symbolic link is not followed (the rename
// replaces the link alone), and a file that cannot be opened to look is
// taken as free.
bool IsHeld(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  const int fd = ::open(
      path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    return false;
  }
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!held) {
    struct flock lock {};
    lock.l_type = F_WRLCK;  // conflicts with any lock, read or write
    lock.l_whence = SEEK_SET;
    held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  }
  ::close(fd);
  return held;
}

}  // namespace

std::unique_ptr<File> CreateTemporaryFile(const std::string& path,
                                          std::string& temporaryPath) {
  // mkstemp names the file uniquely and creates it exclusively (mode 0600);
  // the mode is widened to what a new file would get.
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".tmp-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  temporaryPath.assign(name.data());
  return std::make_unique<TemporaryFile>(fd);
}

bool MoveFileOver(const std::string& temporaryPath, const std::string& path) {
  if (IsHeld(path)) return false;
#ifdef RENAME_EXCHANGE
  // Over an existing regular file, the two names are exchanged in one step
  // and the old file, now under the temporary name, is removed: a reader
  // sees the old file or the new one, as with rename. ext4 makes a rename
  // over a file start writing the new file's data out and wait for it
  // (about 0.3 ms for a report); an exchange does not.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      ::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, path.c_str(),
                  RENAME_EXCHANGE) == 0) {
    ::unlink(temporaryPath.c_str());
    return true;
  }
#endif
  return std::rename(temporaryPath.c_str(), path.c_str()) == 0;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace zt8
