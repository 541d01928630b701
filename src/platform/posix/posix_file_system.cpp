// Files on POSIX systems. The ROM is opened read-only: nothing done through
// its descriptor can change it. Windows opens the ROM with no sharing; here
// two locks stand for that, so that a second open of the same file (by this
// or another process) is refused:
// - an exclusive flock, which other flock users respect;
// - a POSIX record lock (a read lock on the ROM), which conflicts with the
//   locks that lockf and fcntl take.
// Both are advisory: a program that takes no lock is not kept out.
// Every file written is written under a hidden name of its own in the folder
// of the file it replaces, locked while it is written, and moved over the
// old one once complete and closed (a reader sees the old file or the new
// one). The output folder itself is held with an flock during a run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/native_file_system.h"
#include "platform/posix/path_limit.h"
#include "platform/posix/process.h"
#include "platform/temporary_name.h"

namespace zt8 {
namespace {

// An open descriptor; closing it also drops its locks.
class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // close() may report a write the file system had delayed (NFS reports a
  // full disk or a quota there). The descriptor is gone whatever it says
  // (Linux frees it first), and any failure, an interruption among them,
  // means the data may not be stored.
  bool Close() override {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

  bool Size(std::uint64_t& size) override {
    struct stat info {};
    if (!Stat(info)) return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
  }

  // A read after a read goes on where the last one ended: only a move
  // elsewhere asks the system.
  bool Seek(std::uint32_t position) override {
    const auto wanted = static_cast<off_t>(position);
    if (position_ == wanted) return true;
    position_ = ::lseek(fd_, wanted, SEEK_SET);
    return position_ == wanted;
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
      if (position_ >= 0) position_ += n;
    }
    return true;
  }

  bool Write(const void* data, std::size_t count) override {
    position_ = -1;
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

  bool Identity(FileIdentity& identity) override {
    struct stat info {};
    if (!Stat(info)) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino)};
    return true;
  }

  int fd() const { return fd_; }
  void Adopt(int fd) { fd_ = fd; }
  // The status of a file that nothing writes while it is open (a ROM held
  // with its locks), taken once for Size and Identity.
  void Know(const struct stat& info) {
    known_ = info;
    knownValid_ = true;
  }

 private:
  bool Stat(struct stat& info) {
    if (knownValid_) {
      info = known_;
      return true;
    }
    return ::fstat(fd_, &info) == 0;
  }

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
  off_t position_ = 0;  // where the descriptor is, or -1 when not known
  struct stat known_ {};
  bool knownValid_ = false;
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

// True when `path`, whose lstat is `info`, is a regular file that some open
// holds locked: the ROM
// this run reads (it holds an flock and a record lock), or a file another
// program locked. Renaming over it would take its name away: a ROM named
// like an export would be gone. A symbolic link is not followed (the rename
// replaces the link alone), and a file that cannot be opened to look is
// taken as free.
bool IsHeld(const std::string& path, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return false;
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

// This process's number, asked for once.
pid_t ProcessId() {
  static const pid_t id = ::getpid();
  return id;
}

// What makes the digits of a temporary name differ between runs and calls:
// the time, the process, a counter and where the stack is (address
// randomisation). They need only make a clash unlikely; O_EXCL makes it
// harmless.
std::uint64_t TemporarySeed() {
  static std::uint64_t counter = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  int local = 0;
  return static_cast<std::uint64_t>(now.tv_nsec) ^
         (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
         (static_cast<std::uint64_t>(ProcessId()) << 40) ^
         reinterpret_cast<std::uintptr_t>(&local) ^
         (++counter * 0x9E3779B97F4A7C15ULL);
}

// Removes from the folder open as `folder` the temporary files of this
// tool that no live writer holds: those of a run that was killed.
void RemoveAbandoned(int folder) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const int fd =
        ::openat(folder, entry->d_name,
                 O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(folder, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// The path of the file that `path` stands for: `path` itself, or, when it
// is a symbolic link, the file it points to (through any chain of links).
// `info` is that file's lstat, or all zero when there is no file there yet.
// Empty when the path is unusable or the links go round.
std::string FinalPath(std::string path, struct stat& info) {
  for (int links = 0; links < 40; ++links) {
    if (!UsablePath(path)) return {};
    info = {};
    if (::lstat(path.c_str(), &info) != 0) {
      info = {};
      return errno == ENOENT ? path : std::string();
    }
    if (!S_ISLNK(info.st_mode)) return path;
    char buffer[kPathLimit];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    std::string next(buffer, static_cast<std::size_t>(n));
    if (next[0] != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) next.insert(0, path, 0, slash + 1);
    }
    path = std::move(next);
  }
  return {};
}

// Gives a new temporary file the owner, group and permission bits of the
// file it will replace, as far as the process may: the group alone when
// only that can be given (a member of the group), nothing of ownership for
// an ordinary user. Ownership first: changing it clears set-user-ID bits.
void KeepPermissions(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) {
      ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  const mode_t bits = old.st_mode & 07777;
  if ((now.st_mode & 07777) != bits) ::fchmod(fd, bits);
}

// The claim on an output folder: its open descriptor, holding the flock.
struct FolderClaim final : FileSystem::Claim {
  ~FolderClaim() override {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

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
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      !ClearNonBlocking(fd) || !TakeFlock(fd) || !TakeRecordLock(fd, F_RDLCK)) {
    return nullptr;
  }
  file->Know(info);
  return file;
}

std::unique_ptr<File> NativeFileSystem::OpenForReading(
    const std::string& path) {
  if (!UsablePath(path)) return nullptr;
  // As for a ROM to dump: only a regular file, never a device or a FIFO.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return nullptr;
  }
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  auto file = std::make_unique<PosixFile>(fd);
  if (!IsRegularFile(fd) || !ClearNonBlocking(fd)) return nullptr;
  return file;
}

std::unique_ptr<FileSystem::Claim> NativeFileSystem::ClaimFolder(
    const std::string& path) {
  auto claim = std::make_unique<FolderClaim>();
  const std::string folder = path.empty() ? "." : path;
  if (!UsablePath(folder)) return claim;
  claim->fd =
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  // A folder that cannot be opened for reading (write and search permission
  // only) cannot be locked or looked into: the run goes on without.
  if (claim->fd < 0) return claim;
  if (::flock(claim->fd, LOCK_EX | LOCK_NB) != 0) {
    // Where flock cannot lock a folder (NFS carries flock out with record
    // locks, which need a file open for writing) the run goes on without.
    if (errno == EWOULDBLOCK) return nullptr;
    return claim;
  }
  RemoveAbandoned(claim->fd);
  return claim;
}

std::unique_ptr<File> NativeFileSystem::CreateTemporary(
    const std::string& path, std::string& temporaryPath) {
  struct stat old {};
  const std::string target = FinalPath(path, old);
  if (target.empty()) return nullptr;
  // A folder, FIFO, device or socket of the name is not replaced, nor a
  // file the user may not write (root may write any): a read-only report
  // is refused as it always was.
  if (old.st_mode != 0 &&
      (!S_ISREG(old.st_mode) ||
       ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)) {
    return nullptr;
  }
  const std::size_t slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Everything that allocates comes before the file exists, so that memory
  // running out cannot leave it behind.
  auto file = std::make_unique<PosixFile>(-1);
  std::string name;
  for (int attempt = 0; attempt < 16; ++attempt) {
    name.assign(target, 0, nameStart);
    name += TemporaryNameFor(std::string_view(target).substr(nameStart),
                             TemporarySeed());
    if (!UsablePath(name)) return nullptr;
    // 0666: what a plain create gives, the umask or the folder's default
    // ACL applying as to any new file.
    const int fd = ::open(
        name.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    file->Adopt(fd);
    NoteTemporary(name);
    // Held while written, so that a later run's clean-up leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (old.st_mode != 0) KeepPermissions(fd, old);
    temporaryPath.swap(name);
    return file;
  }
  return nullptr;
}

bool NativeFileSystem::Replace(const std::string& temporaryPath,
                               const std::string& path) {
  struct stat info {};
  const std::string target = FinalPath(path, info);
  if (target.empty() || IsHeld(target, info)) return false;
  if (info.st_mode != 0 && !S_ISREG(info.st_mode)) return false;
#ifdef RENAME_EXCHANGE
  // Over an existing regular file, the two names are exchanged in one step
  // and the old file, now under the temporary name, is removed: a reader
  // sees the old file or the new one, as with rename. ext4 makes a rename
  // over a file start writing the new file's data out and wait for it
  // (about 0.3 ms for a report); an exchange does not.
  if (info.st_mode != 0 &&
      ::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, target.c_str(),
                  RENAME_EXCHANGE) == 0) {
    ::unlink(temporaryPath.c_str());
    ForgetTemporary(temporaryPath);
    return true;
  }
#endif
  if (std::rename(temporaryPath.c_str(), target.c_str()) != 0) return false;
  ForgetTemporary(temporaryPath);
  return true;
}

void NativeFileSystem::Remove(const std::string& temporaryPath) {
  ::unlink(temporaryPath.c_str());
  ForgetTemporary(temporaryPath);
}

bool NativeFileSystem::IsWritableFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

FileSystem::PathStatus NativeFileSystem::StatusOf(const std::string& path) {
  PathStatus status;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    status.exists = status.identified = true;
    status.identity = {static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino)};
  } else {
    status.exists = ::lstat(path.c_str(), &info) == 0;
  }
  return status;
}

std::string NativeFileSystem::Join(const std::string& folder,
                                   const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string NativeFileSystem::AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  // getcwd says ERANGE while the buffer is too small for the folder.
  std::string folder(256, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE || folder.size() >= kPathLimit) return path;
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  // "(unreachable)" and the like are no folder to start from.
  if (folder.empty() || folder.front() != '/') return path;
  return Join(folder, path);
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
