// Files on POSIX systems. Windows opens the ROM and the reports with no
// sharing; here a non-blocking exclusive flock stands for that, so a second
// open of the same file (by this or another process) is refused.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/native_files.h"

namespace zt8 {
namespace {

// An open descriptor; closing it also drops its lock.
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

  int fd() const { return fd_; }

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

// Takes the lock that stands for "no sharing", or closes the descriptor.
std::unique_ptr<PosixFile> LockedFile(int fd) {
  if (fd < 0) {
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

}  // namespace

std::unique_ptr<File> OpenExclusiveFile(const std::string& path) {
  return LockedFile(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
}

std::unique_ptr<File> CreateFileAlways(const std::string& path) {
  // Truncate only once the lock is held, so a report that another process
  // holds is refused untouched.
  std::unique_ptr<PosixFile> file = LockedFile(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file) {
    return nullptr;
  }
  // Devices (such as a report name linked to one) cannot be truncated, and
  // a new file need not be.
  struct stat info {};
  if (::fstat(file->fd(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size != 0 && ::ftruncate(file->fd(), 0) != 0) {
    return nullptr;
  }
  return file;
}

}  // namespace zt8
