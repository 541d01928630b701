// An in-memory platform for the fuzz targets: a ROM image of any size that
// holds only a few non-zero regions (so a 6 MiB image costs nothing to set
// up per input), an output folder in memory, messages recorded, and failures
// injected at a chosen call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// Which ROM call of a kind fails, counted from 0; -1 never.
struct RomFaults {
  int failSeek = -1;
  int failRead = -1;
};

// What happened to the ROM file, kept beyond the file's life.
struct RomLog {
  bool open = false;
  bool written = false;
  int faultsHit = 0;  // injected failures that were returned
};

// A read-only file of `size` bytes, zero except for its regions. Any write
// is recorded: the ROM must never be written.
class SparseFile final : public File {
 public:
  struct Region {
    std::uint64_t position;
    std::vector<std::uint8_t> bytes;
  };

  SparseFile(std::uint64_t size, std::vector<Region> regions, RomFaults faults,
             RomLog& log)
      : size_(size), regions_(std::move(regions)), faults_(faults), log_(log) {
    log_.open = true;
  }
  ~SparseFile() override { log_.open = false; }

  bool Size(std::uint64_t& size) override {
    size = size_;
    return true;
  }

  bool Seek(std::uint32_t position) override {
    if (seeks_++ == faults_.failSeek) {
      ++log_.faultsHit;
      return false;
    }
    position_ = position;
    return true;
  }

  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    if (reads_++ == faults_.failRead) {
      ++log_.faultsHit;
      return false;
    }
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
    log_.written = true;
    return false;
  }

 private:
  std::uint64_t size_;
  std::vector<Region> regions_;
  RomFaults faults_;
  RomLog& log_;
  std::uint64_t position_ = 0;
  int seeks_ = 0;
  int reads_ = 0;
};

// Failures injected into one output file (by its final path).
struct OutputFaults {
  std::string path;            // the file they hit; empty for none
  bool refuseCreate = false;   // CreateAlways / CreateTemporary fail
  int failWrite = -1;          // this write call (from 0) fails
  long long sizeLimit = -1;    // a file-size limit: no byte at or past it
  bool refuseReplace = false;  // the temporary file cannot be moved in
  bool failSetEnd = false;     // the file cannot be cut at its end
  bool hit = false;            // set once one of them took effect
};

// The output folder: every file by its path, and which are open.
struct MemoryFolder {
  std::map<std::string, std::string> files;
  std::set<std::string> open;
};

// A file of the memory folder, written from its start over what it held.
// A failed write stores nothing, as the platform layers promise.
class MemoryFile final : public File {
 public:
  MemoryFile(MemoryFolder& folder, std::string path, OutputFaults* faults)
      : folder_(folder), path_(std::move(path)), faults_(faults) {
    ZT8_FUZZ_CHECK(folder_.open.insert(path_).second);
  }
  ~MemoryFile() override { folder_.open.erase(path_); }

  bool Size(std::uint64_t& size) override {
    size = Bytes().size();
    return true;
  }
  bool Seek(std::uint32_t) override { return false; }  // outputs never seek
  bool Read(void*, std::size_t, std::size_t& got) override {
    got = 0;
    return false;
  }
  bool Write(const void* data, std::size_t count) override {
    std::string& bytes = Bytes();
    if (faults_ != nullptr &&
        (writes_++ == faults_->failWrite ||
         (faults_->sizeLimit >= 0 &&
          position_ + count >
              static_cast<unsigned long long>(faults_->sizeLimit)))) {
      faults_->hit = true;
      return false;
    }
    if (bytes.size() < position_ + count) bytes.resize(position_ + count);
    bytes.replace(position_, count, static_cast<const char*>(data), count);
    position_ += count;
    return true;
  }
  bool SetEnd() override {
    if (faults_ != nullptr && faults_->failSetEnd) {
      faults_->hit = true;
      return false;
    }
    Bytes().resize(position_);
    return true;
  }

 private:
  std::string& Bytes() {
    const auto found = folder_.files.find(path_);
    ZT8_FUZZ_CHECK(found != folder_.files.end());  // not removed while open
    return found->second;
  }

  MemoryFolder& folder_;
  std::string path_;
  OutputFaults* faults_;
  std::size_t position_ = 0;
  int writes_ = 0;
};

class FuzzPlatform final : public Platform {
 public:
  static constexpr char RomPath[] = "fuzz.smc";
  static constexpr std::string_view TemporaryMark = ".tmp-";

  bool ChooseRomFile(std::string& path) override {
    ZT8_FUZZ_CHECK(!romOpened);
    path = RomPath;
    return true;
  }

  void ShowMessage(const Message& message) override {
    shown.push_back({std::string(message.text), std::string(message.caption),
                     std::string(message.utf8Text),
                     std::string(message.utf8Caption), message.icon,
                     message.success});
    romOpenAtMessage.push_back(romLog.open);
  }

  void ShowUsage(std::string_view, bool) override {
    ZT8_FUZZ_CHECK(!"a run never shows the usage");
  }

  std::unique_ptr<File> OpenExclusive(const std::string& path) override {
    ZT8_FUZZ_CHECK(path == RomPath);
    ZT8_FUZZ_CHECK(!romOpened);
    romOpened = true;
    return std::make_unique<SparseFile>(romSize, romRegions, romFaults, romLog);
  }

  // Text reports: opened under their own name, kept as they are until
  // written over and cut at their new end.
  std::unique_ptr<File> CreateAlways(const std::string& path) override {
    ZT8_FUZZ_CHECK(IsTextPath(path));
    ZT8_FUZZ_CHECK(CreatedBefore(path) == 0);  // each file created once
    created.push_back(path);
    OutputFaults* faults = FaultsFor(path);
    if (faults != nullptr && faults->refuseCreate) {
      faults->hit = true;
      return nullptr;
    }
    folder.files[path];
    return std::make_unique<MemoryFile>(folder, path, faults);
  }

  // Machine-readable files: a new temporary file beside the final name.
  std::unique_ptr<File> CreateTemporary(const std::string& path,
                                        std::string& temporaryPath) override {
    ZT8_FUZZ_CHECK(IsExportPath(path));
    ZT8_FUZZ_CHECK(CreatedBefore(path) == 0);
    created.push_back(path);
    OutputFaults* faults = FaultsFor(path);
    if (faults != nullptr && faults->refuseCreate) {
      faults->hit = true;
      return nullptr;
    }
    temporaryPath =
        path + std::string(TemporaryMark) + std::to_string(temporaries_++);
    ZT8_FUZZ_CHECK(folder.files.count(temporaryPath) == 0);
    folder.files[temporaryPath];
    return std::make_unique<MemoryFile>(folder, temporaryPath, faults);
  }

  bool Replace(const std::string& temporaryPath,
               const std::string& path) override {
    ZT8_FUZZ_CHECK(IsExportPath(path));
    ZT8_FUZZ_CHECK(temporaryPath.rfind(path + std::string(TemporaryMark), 0) ==
                   0);
    ZT8_FUZZ_CHECK(folder.files.count(temporaryPath) == 1);
    ZT8_FUZZ_CHECK(folder.open.count(temporaryPath) == 0);  // closed first
    OutputFaults* faults = FaultsFor(path);
    if (faults != nullptr && faults->refuseReplace) {
      faults->hit = true;
      return false;
    }
    folder.files[path] = std::move(folder.files[temporaryPath]);
    folder.files.erase(temporaryPath);
    return true;
  }

  // Only temporary files are ever removed: never a report, never the ROM.
  void Remove(const std::string& temporaryPath) override {
    ZT8_FUZZ_CHECK(IsTemporaryPath(temporaryPath));
    ZT8_FUZZ_CHECK(folder.open.count(temporaryPath) == 0);
    folder.files.erase(temporaryPath);
  }

  bool IsWritableFolder(const std::string&) override {
    ZT8_FUZZ_CHECK(!"a run never checks the folder");
    return false;
  }

  static bool IsTemporaryPath(std::string_view path) {
    return path.find(TemporaryMark) != std::string_view::npos;
  }

  // The image the ROM file shows, and its failures.
  std::uint64_t romSize = 0;
  std::vector<SparseFile::Region> romRegions;
  RomFaults romFaults;
  // The output files the run may create, by kind, with their full paths.
  std::vector<std::string> textPaths;
  std::vector<std::string> exportPaths;
  OutputFaults outputFaults;

  bool romOpened = false;
  RomLog romLog;
  std::vector<ShownMessage> shown;
  std::vector<bool> romOpenAtMessage;
  std::vector<std::string> created;  // final paths, in order
  MemoryFolder folder;

 private:
  bool IsTextPath(const std::string& path) const {
    return std::find(textPaths.begin(), textPaths.end(), path) !=
           textPaths.end();
  }
  bool IsExportPath(const std::string& path) const {
    return std::find(exportPaths.begin(), exportPaths.end(), path) !=
           exportPaths.end();
  }
  std::size_t CreatedBefore(const std::string& path) const {
    return static_cast<std::size_t>(
        std::count(created.begin(), created.end(), path));
  }
  OutputFaults* FaultsFor(const std::string& path) {
    return path == outputFaults.path ? &outputFaults : nullptr;
  }

  unsigned temporaries_ = 0;
};

}  // namespace zt8::fuzz
