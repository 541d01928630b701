// Shared helpers of the tests: a platform double that records what the user
// would see, files in memory, scratch folders, and the Shift-JIS oracle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zt8::test {

// UTF-8 text as code page 932 bytes, converted by the system's encoder
// (iconv's CP932), not by anything of ours.
std::string Cp932(std::string_view utf8);

// Code page 932 bytes as UTF-8, decoded by the system (iconv's CP932, or
// Windows' code page 932), refusing bytes it has no character for.
std::string Utf8FromCp932(std::string_view sjis);

// A message as the user saw it.
struct ShownMessage {
  std::string text;
  std::string caption;
  std::string utf8Text;
  MessageIcon icon;
  bool success;
};

// Injected failures, counted per call from 0; -1 never fails.
struct Faults {
  int failSeek = -1;
  int failRead = -1;
  int failWrite = -1;
  // A file that holds no more than this many bytes (a full disk): a write
  // past it fails and, like the real file layers, leaves nothing of itself.
  long long writeLimit = -1;
};

// A file held in memory; reads and writes go to `bytes`.
class MemoryFile final : public File {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes, Faults faults = {})
      : bytes_(std::move(bytes)), faults_(faults) {}
  bool Size(std::uint64_t& size) override;
  bool Seek(std::uint32_t position) override;
  bool Read(void* buffer, std::size_t count, std::size_t& got) override;
  bool Write(const void* data, std::size_t count) override;

  int seeks = 0;
  int reads = 0;
  int writes = 0;

 private:
  std::vector<std::uint8_t> bytes_;
  Faults faults_;
  std::size_t position_ = 0;
};

// Records every message, answers the file choice with `answer` (or refuses
// when it is empty), opens real files, and creates the reports inside
// `reportDir` so that tests need not change the current directory.
class RecordingPlatform final : public Platform {
 public:
  bool ChooseRomFile(std::string& path) override;
  void ShowMessage(const Message& message) override;
  void ShowUsage(std::string_view text, bool error) override;
  std::unique_ptr<File> OpenExclusive(const std::string& path) override;
  std::unique_ptr<File> CreateAlways(const std::string& path) override;
  std::unique_ptr<File> CreateTemporary(const std::string& path,
                                        std::string& temporaryPath) override;
  bool Replace(const std::string& temporaryPath,
               const std::string& path) override;
  void Remove(const std::string& temporaryPath) override;
  bool IsWritableFolder(const std::string& path) override;

  std::optional<std::string> answer;
  std::filesystem::path reportDir = ".";
  Faults romFaults;          // applied to the opened ROM file
  Faults reportFaults;       // applied to each created report, per report
  std::string faultyReport;  // when set, the only report that gets them
  // Called with each report's name just before it is created.
  std::function<void(const std::string&)> beforeCreate;

  std::string initialFileName;  // what ChooseRomFile was given
  std::vector<ShownMessage> shown;
  std::vector<std::string> usage;    // help, version and usage-error texts
  std::vector<std::string> created;  // report names, in order

 private:
  Faults FaultsFor(const std::string& report) const;
};

// A fresh empty folder, removed with everything in it when it goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const {
    return (path_ / name).string();
  }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path,
                const std::vector<std::uint8_t>& bytes);

// True when the process may write files it has no write permission for.
bool RunningAsRoot();

}  // namespace zt8::test
