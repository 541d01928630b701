// zt8-e2e-holder PATH flock|lockf|read-lock|socket
// Plays the other program of the end-to-end cases: takes a lock on PATH the
// way such a program would, prints "held" once it holds it and keeps it
// until it is killed. `socket` binds a Unix socket at PATH and ends, leaving
// the socket file behind.
//   flock      an exclusive flock, on a descriptor open for reading
//   lockf      lockf(F_LOCK): a POSIX write lock, open for reading and writing
//   read-lock  fcntl(F_SETLK) with F_RDLCK: a POSIX read lock, open for reading
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "zt8-e2e-holder: %s: %s\n", what, std::strerror(errno));
  return 1;
}

int BindSocket(const char* path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || std::strlen(path) >= sizeof address.sun_path) {
    return Fail("socket");
  }
  std::strcpy(address.sun_path, path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
      0) {
    return Fail("bind");
  }
  std::puts("held");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zt8-e2e-holder PATH flock|lockf|read-lock|socket\n",
               stderr);
    return 2;
  }
  const char* path = argv[1];
  const std::string mode = argv[2];
  if (mode == "socket") {
    return BindSocket(path);
  }
  const int fd = ::open(path, mode == "lockf" ? O_RDWR : O_RDONLY);
  if (fd < 0) {
    return Fail("open");
  }
  if (mode == "flock") {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return Fail("flock");
  } else if (mode == "lockf") {
    if (::lockf(fd, F_TLOCK, 0) != 0) return Fail("lockf");
  } else if (mode == "read-lock") {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) return Fail("fcntl");
  } else {
    std::fprintf(stderr, "zt8-e2e-holder: unknown mode %s\n", mode.c_str());
    return 2;
  }
  std::puts("held");
  std::fflush(stdout);
  for (;;) {
    ::pause();
  }
}
