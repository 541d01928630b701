// Files on POSIX systems. The ROM is opened read-only: nothing done through
// its descriptor can change it. Windows opens the ROM and the reports with no
// sharing; here two locks stand for that, so that a second open of the same
// file (by this or another process) is refused:
// - an exclusive flock, which other flock users respect;
// - a POSIX record lock (a read lock on the ROM, a write lock on a report),
//   which conflicts with the locks that lockf and fcntl take.
// Both are advisory: a program that takes no lock is not kept out.
// A file that must be whole or not there is written under a unique name in
// the same folder and renamed over the old one once complete (rename
// replaces a file in one step, so a reader sees the old file or the new one).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/native_file_system.h"
#include "platform/posix/path_limit.h"

namespace zt8 {
namespace {

// An open descriptor; closing it also drops its locks.
class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  bool Size(std::uint64_t& size) override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
      return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
  }

  bool Seek(std::uint32_t position) override {
    return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) ==
           static_cast<off_t>(position);
  }

  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
      const ssize_t n = ::read(fd_, bytes + got, count - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) break;  // end of file
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Write(const void* data, std::size_t count) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, bytes + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        TakeBack(done);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Cuts off what lies past the current position, if the file was longer
  // when it was opened (a report replaced by a shorter one); a file written
  // to the same length or longer needs no system call.
  bool SetEnd() override {
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0) return false;
    if (static_cast<std::uint64_t>(end) >= oldSize) return true;
    return ::ftruncate(fd_, end) == 0;
  }

  bool Identity(FileIdentity& identity) override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino)};
    return true;
  }

  int fd() const { return fd_; }

  std::uint64_t oldSize = 0;  // the file's size when it was opened

 private:
  // A write that stopped part-way (a full disk, a file-size limit) leaves a
  // torn entry behind; cut the file back to where the write began, so that
  // it holds only what earlier writes wrote whole.
  void TakeBack(std::size_t written) {
    if (written == 0) return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    const off_t begin = end - static_cast<off_t>(written);
    if (end >= 0 && begin >= 0 && ::ftruncate(fd_, begin) == 0) {
      ::lseek(fd_, begin, SEEK_SET);
    }
  }

  int fd_;
};

// A path the system can open as given: c_str() would cut a path at its
// first NUL byte and open another file, and a path of PATH_MAX bytes or
// more names none.
bool UsablePath(const std::string& path) {
  return !path.empty() && path.size() < kPathLimit &&
         path.find('\0') == std::string::npos;
}

bool IsRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// O_NONBLOCK served only the open (a FIFO must not make it wait).
// The files are opened with no other status flag that F_SETFL changes (no
// O_APPEND, O_ASYNC, O_DIRECT, O_NOATIME), so setting none clears it.
bool ClearNonBlocking(int fd) { return ::fcntl(fd, F_SETFL, 0) == 0; }

// The flock that other flock users respect.
bool TakeFlock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    return true;
  }
  // Where flock is carried out with record locks (NFS), an exclusive one
  // needs a descriptor open for writing; on the read-only ROM a shared one
  // still keeps every writer's lock out.
  return errno == EBADF && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
}

// The whole-file record lock that lockf and fcntl users respect: on Linux an
// open-file-description lock, which belongs to this descriptor alone (so it
// conflicts with this process's own other opens, as the flock does, and is
// not dropped when some other descriptor of the file is closed); elsewhere,
// or on a kernel without them, a classic process lock.
bool TakeRecordLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however long it grows
#ifdef F_OFD_SETLK
  lock.l_pid = 0;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    return true;
  }
  if (errno != EINVAL) {
    return false;
  }
#endif
  return ::fcntl(fd, F_SETLK, &lock) == 0;
}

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

std::unique_ptr<File> NativeFileSystem::OpenExclusive(const std::string& path) {
  if (!UsablePath(path)) {
    return nullptr;
  }
  // Only a regular file can be a ROM image. A directory, a device or a FIFO
  // is refused before it is opened: opening a device may act on it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return nullptr;
  }
  // A file the user may not write is refused, as it has always been, though
  // it is only ever read (root may write any file, so root is not refused).
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return nullptr;
  }
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return nullptr;
  }
  auto file = std::make_unique<PosixFile>(fd);
  // The file may have been replaced since the stat.
  if (!IsRegularFile(fd) || !ClearNonBlocking(fd) || !TakeFlock(fd) ||
      !TakeRecordLock(fd, F_RDLCK)) {
    return nullptr;
  }
  return file;
}

std::unique_ptr<File> NativeFileSystem::CreateAlways(const std::string& path) {
  if (!UsablePath(path)) {
    return nullptr;
  }
  // O_NONBLOCK: a FIFO with no reader fails at once instead of waiting for
  // one; any FIFO, device or socket is refused below, before anything is
  // truncated.
  const int fd =
      ::open(path.c_str(),
             O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    return nullptr;
  }
  auto file = std::make_unique<PosixFile>(fd);
  if (!IsRegularFile(fd) || !ClearNonBlocking(fd) || !TakeFlock(fd) ||
      !TakeRecordLock(fd, F_WRLCK)) {
    return nullptr;
  }
  // An older report is overwritten from its start and cut at the new end
  // by SetEnd, not truncated here: truncating a file whose data the file
  // system is still writing back waits for that I/O, which costs a run that
  // replaces its own reports more than all its other work. The cut happens
  // only once the locks are held, so a report another process holds is
  // refused untouched.
  if (!file->Size(file->oldSize)) {
    return nullptr;
  }
  return file;
}

std::unique_ptr<File> NativeFileSystem::CreateTemporary(
    const std::string& path, std::string& temporaryPath) {
  // mkstemp names the file uniquely and creates it exclusively (mode 0600);
  // the mode is widened to what a new file would get.
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".tmp-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A mode left at 0600 costs others only the reading of an export, so a
  // failure here does not fail the file.
  ::fchmod(fd, 0666 & ~mask);
  temporaryPath.assign(name.data());
  return std::make_unique<PosixFile>(fd);
}

bool NativeFileSystem::Replace(const std::string& temporaryPath,
                               const std::string& path) {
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

void NativeFileSystem::Remove(const std::string& temporaryPath) {
  ::unlink(temporaryPath.c_str());
}

bool NativeFileSystem::IsWritableFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string NativeFileSystem::Join(const std::string& folder,
                                   const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

bool NativeFileSystem::MayReplace(const std::string& path) {
  // The test a report's open for writing makes: a file of the name that
  // the user may not write is refused (root may write any). A rename would
  // replace it all the same, since only the folder's permission counts.
  struct stat info {};
  if (!UsablePath(path) || ::stat(path.c_str(), &info) != 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace zt8
