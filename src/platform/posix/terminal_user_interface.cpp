#include "platform/posix/terminal_user_interface.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix/pasted_path.h"
#include "platform/posix/path_limit.h"
#include "platform/posix/process.h"

namespace zt8 {
namespace {

// The most of an answer that is read: a path shorter than PATH_MAX, its
// carriage return and its line feed. A longer line names no file (its
// first bytes are kept, and opening them fails), and reading stops there
// whatever standard input is (/dev/zero has no line end).
constexpr std::size_t kAnswerLimit = kPathLimit + 1;

// A descriptor that was handed over in non-blocking mode answers EAGAIN
// instead of waiting; wait here instead.
void WaitFor(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitFor(fd, POLLOUT);
      continue;
    }
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads one line of standard input, without its line end, in blocks and at
// most kAnswerLimit bytes of it. False at the end of input (or a read
// error) before any byte.
bool ReadLine(std::string& line) {
  char buffer[kAnswerLimit];
  std::size_t have = 0;
  bool ended = false;  // a line end was read
  while (have < sizeof buffer) {
    const ssize_t n = ::read(STDIN_FILENO, buffer + have, sizeof buffer - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitFor(STDIN_FILENO, POLLIN);
      continue;
    }
    if (n <= 0) break;
    const void* end =
        std::memchr(buffer + have, '\n', static_cast<std::size_t>(n));
    if (end != nullptr) {
      have = static_cast<std::size_t>(static_cast<const char*>(end) - buffer);
      ended = true;
      break;
    }
    have += static_cast<std::size_t>(n);
  }
  if (have == 0 && !ended) {
    return false;
  }
  line.assign(buffer, have);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// True when the descriptor `fd` is open on `file`.
bool IsFile(int fd, const FileIdentity& file) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 &&
         FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)} == file;
}

// True when `path` names an existing file as it stands (a NUL byte would
// make c_str() name another).
bool NamesAFile(const std::string& path) {
  struct stat info {};
  return path.size() < kPathLimit && path.find('\0') == std::string::npos &&
         ::stat(path.c_str(), &info) == 0;
}

}  // namespace

bool TerminalUserInterface::ChooseRomFile(std::string& path) {
  // Only onto a terminal: standard error could be the very file the user
  // is about to name (zt8dump 2>>rom.smc), and the prompt would go into it
  // before the run can tell.
  if (::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO)) {
    WriteAll(STDERR_FILENO, "ROM file (" + path + "): ");
  }
  std::string answer;
  if (!ReadLine(answer) || answer.empty()) {
    return false;
  }
  // The answer as typed, if it names a file; otherwise the path it stands
  // for as a terminal pastes it (a dragged file: quoted, then a space).
  std::string pasted = PastedPath(answer);
  path = NamesAFile(answer) || pasted.empty() ? std::move(answer)
                                              : std::move(pasted);
  return true;
}

std::string TerminalUserInterface::LineOf(const Message& message) {
  return zt8::LineOf(message);
}

void TerminalUserInterface::ShowMessage(const Message& message) {
  // The UTF-8 texts the message carries: nothing is converted (or loaded)
  // now, so the line shows even when no more files can be opened. One write,
  // so that the line is not mixed with another program's output.
  Write(message.success ? STDOUT_FILENO : STDERR_FILENO, LineOf(message));
}

void TerminalUserInterface::ShowUsage(std::string_view text, bool error) {
  Write(error ? STDERR_FILENO : STDOUT_FILENO, text);
}

bool TerminalUserInterface::KeepOutputOff(const FileIdentity& file) {
  const bool out = IsFile(STDOUT_FILENO, file);
  const bool err = IsFile(STDERR_FILENO, file);
  stdoutKeptOff_ = stdoutKeptOff_ || out;
  stderrKeptOff_ = stderrKeptOff_ || err;
  // The interruption line follows the messages.
  SetInterruptOutput(!stderrKeptOff_   ? STDERR_FILENO
                     : !stdoutKeptOff_ ? STDOUT_FILENO
                                       : -1);
  return out || err;
}

void TerminalUserInterface::Write(int fd, std::string_view text) const {
  const bool keptOff = fd == STDOUT_FILENO ? stdoutKeptOff_ : stderrKeptOff_;
  if (!keptOff) {
    WriteAll(fd, text);
  } else if (!(stdoutKeptOff_ && stderrKeptOff_)) {
    WriteAll(fd == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO, text);
  }
}

}  // namespace zt8
