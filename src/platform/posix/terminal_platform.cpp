#include "platform/posix/terminal_platform.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/native_files.h"

namespace zt8 {
namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads one line of standard input, without its line end. False at the end
// of input before any byte.
bool ReadLine(std::string& line) {
  line.clear();
  char c = 0;
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return any;
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// An iconv conversion descriptor, closed when it goes.
class Converter {
 public:
  Converter() : cd_(::iconv_open("UTF-8", "CP932")) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string ShiftJisToUtf8(std::string_view text) {
  Converter converter;
  if (!converter.ok()) {
    return std::string(text);
  }
  std::string out;
  std::string input(text);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[256];
  while (inLeft > 0) {
    char* next = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result =
        ::iconv(converter.get(), &in, &inLeft, &next, &outLeft);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += *in;  // keep a byte the conversion refuses, and go on
      ++in;
      --inLeft;
    }
  }
  return out;
}

TerminalPlatform::TerminalPlatform(std::optional<std::string> romPath)
    : romPath_(std::move(romPath)) {}

bool TerminalPlatform::ChooseRomFile(std::string& path) {
  if (romPath_) {
    path = *romPath_;
    return true;
  }
  if (::isatty(STDIN_FILENO)) {
    WriteAll(STDERR_FILENO, "ROM file (" + path + "): ");
  }
  std::string answer;
  if (!ReadLine(answer) || answer.empty()) {
    return false;
  }
  path = std::move(answer);
  return true;
}

void TerminalPlatform::ShowMessage(const Message& message) {
  // ": " and the line end are the same bytes in both encodings, so the
  // line is converted in one go.
  std::string line(message.caption);
  line += ": ";
  line += message.text;
  line += '\n';
  WriteAll(message.success ? STDOUT_FILENO : STDERR_FILENO,
           ShiftJisToUtf8(line));
}

std::unique_ptr<File> TerminalPlatform::OpenExclusive(const std::string& path) {
  return OpenExclusiveFile(path);
}

std::unique_ptr<File> TerminalPlatform::CreateAlways(const std::string& path) {
  return CreateFileAlways(path);
}

}  // namespace zt8
