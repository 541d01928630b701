// An in-memory platform for the fuzz targets: a ROM image of any size that
// holds only a few non-zero regions (so a 6 MiB image costs nothing to set
// up per input), reports written to memory, messages recorded, and failures
// injected at a chosen call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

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

// Which call of a kind fails, counted from 0; -1 never.
struct Faults {
  int failSeek = -1;
  int failRead = -1;
  int failWrite = -1;
};

// A read-only file of `size` bytes, zero except for its regions. Any write
// is recorded: the ROM must never be written.
class SparseFile final : public File {
 public:
  struct Region {
    std::uint64_t position;
    std::vector<std::uint8_t> bytes;
  };

  SparseFile(std::uint64_t size, std::vector<Region> regions, Faults faults,
             bool& written)
      : size_(size),
        regions_(std::move(regions)),
        faults_(faults),
        written_(written) {}

  bool Size(std::uint64_t& size) override {
    size = size_;
    return true;
  }

  bool Seek(std::uint32_t position) override {
    if (seeks_++ == faults_.failSeek) return false;
    position_ = position;
    return true;
  }

  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    if (reads_++ == faults_.failRead) return false;
    if (position_ >= size_) return true;
    got = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, size_ - position_));
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memset(out, 0, got);
    for (const Region& region : regions_) {
      const std::uint64_t begin = std::max(region.position, position_);
      const std::uint64_t end =
          std::min(region.position + region.bytes.size(), position_ + got);
      if (begin < end) {
        std::memcpy(out + (begin - position_),
                    region.bytes.data() + (begin - region.position),
                    static_cast<std::size_t>(end - begin));
      }
    }
    position_ += got;
    return true;
  }

  bool Write(const void*, std::size_t) override {
    written_ = true;
    return false;
  }

 private:
  std::uint64_t size_;
  std::vector<Region> regions_;
  Faults faults_;
  bool& written_;
  std::uint64_t position_ = 0;
  int seeks_ = 0;
  int reads_ = 0;
};

// A report written into a string that outlives the file. A failed write
// stores nothing, as the platform layers promise.
class MemoryReport final : public File {
 public:
  MemoryReport(std::string& text, int failWrite)
      : text_(text), failWrite_(failWrite) {}
  bool Size(std::uint64_t& size) override {
    size = text_.size();
    return true;
  }
  bool Seek(std::uint32_t) override { return false; }  // reports never seek
  bool Read(void*, std::size_t, std::size_t& got) override {
    got = 0;
    return false;
  }
  bool Write(const void* data, std::size_t count) override {
    if (writes_++ == failWrite_) return false;
    text_.append(static_cast<const char*>(data), count);
    return true;
  }

 private:
  std::string& text_;
  int failWrite_;
  int writes_ = 0;
};

struct Shown {
  std::string text;
  std::string caption;
  MessageIcon icon;
  bool success;
};

class FuzzPlatform final : public Platform {
 public:
  static constexpr char RomPath[] = "fuzz.smc";

  bool ChooseRomFile(std::string& path) override {
    path = RomPath;
    return true;
  }

  void ShowMessage(const Message& message) override {
    shown.push_back({std::string(message.text), std::string(message.caption),
                     message.icon, message.success});
  }

  std::unique_ptr<File> OpenExclusive(const std::string& path) override {
    ZT8_FUZZ_CHECK(path == RomPath);
    ZT8_FUZZ_CHECK(!romOpened);
    romOpened = true;
    return std::make_unique<SparseFile>(romSize, romRegions, romFaults,
                                        romWritten);
  }

  std::unique_ptr<File> CreateAlways(const std::string& path) override {
    ZT8_FUZZ_CHECK(path == "MonsterData.txt" || path == "ItemData.txt");
    ZT8_FUZZ_CHECK(reports.count(path) == 0);  // each report created once
    created.push_back(path);
    if (path == refuseCreate) return nullptr;
    std::string& text = reports[path];
    return std::make_unique<MemoryReport>(
        text, path == failWriteOf ? failWriteAt : -1);
  }

  // The image the ROM file shows.
  std::uint64_t romSize = 0;
  std::vector<SparseFile::Region> romRegions;
  Faults romFaults;
  // A report that cannot be created, and one whose write number
  // `failWriteAt` fails.
  std::string refuseCreate;
  std::string failWriteOf;
  int failWriteAt = -1;

  bool romOpened = false;
  bool romWritten = false;
  std::vector<Shown> shown;
  std::vector<std::string> created;
  std::map<std::string, std::string> reports;
};

}  // namespace zt8::fuzz
