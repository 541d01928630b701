// What the fuzz targets share: the check of an invariant, and a user
// interface that records the messages of a run. The files are those of
// platform/memory's MemoryFileSystem: a ROM image of any size that holds
// only a few non-zero regions (so a 6 MiB image costs nothing to set up per
// input), the output folder, failures injected at a chosen call, and a
// record of every call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "io/user_interface.h"
#include "platform/memory/memory_file_system.h"

// An invariant of the program; a broken one is a crash for the fuzzer.
#define ZT8_FUZZ_CHECK(condition)                                     \
  do {                                                                \
    if (!(condition)) {                                               \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, \
                   __LINE__, #condition);                             \
      std::abort();                                                   \
    }                                                                 \
  } while (0)

namespace zt8::fuzz {

// The base the patch reader's target applies a patch to, and its seeds are
// made against: `size` bytes of a pattern.
inline std::vector<std::uint8_t> PatchFuzzBase(std::uint64_t size) {
  std::vector<std::uint8_t> base(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < base.size(); ++i) {
    base[i] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  return base;
}

// No caller misused the file system (see MemoryFileSystem::misuses); what
// it did is printed when one did.
inline bool NoMisuse(const MemoryFileSystem& files) {
  for (const std::string& misuse : files.misuses()) {
    std::fprintf(stderr, "misuse: %s\n", misuse.c_str());
  }
  return files.misuses().empty();
}

// A message as it was shown, its texts copied: a message about a file has
// its texts only while it is shown.
struct ShownMessage {
  std::string text;
  std::string caption;
  std::string utf8Text;
  std::string utf8Caption;
  MessageIcon icon;
  bool success;

  bool Is(const Message& m) const {
    return text == m.text && caption == m.caption && utf8Text == m.utf8Text &&
           utf8Caption == m.utf8Caption && icon == m.icon &&
           success == m.success;
  }
};

// Records the messages of a run, and whether the ROM was still open when
// each was shown. The ROM is asked for only before it is opened; a run
// never shows the usage.
class FuzzUserInterface final : public UserInterface {
 public:
  static constexpr char RomPath[] = "fuzz.smc";

  explicit FuzzUserInterface(const MemoryFileSystem& files) : files_(files) {}

  bool ChooseRomFile(std::string& path) override {
    ZT8_FUZZ_CHECK(files_.events().empty());
    path = RomPath;
    return true;
  }

  void ShowMessage(const Message& message) override {
    shown.push_back({std::string(message.text), std::string(message.caption),
                     std::string(message.utf8Text),
                     std::string(message.utf8Caption), message.icon,
                     message.success});
    romOpenAtMessage.push_back(files_.IsOpen(RomPath));
  }

  void ShowUsage(std::string_view, bool) override {
    ZT8_FUZZ_CHECK(!"a run never shows the usage");
  }

  std::vector<ShownMessage> shown;
  std::vector<bool> romOpenAtMessage;

 private:
  const MemoryFileSystem& files_;
};

}  // namespace zt8::fuzz
