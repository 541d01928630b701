// Shared helpers of the tests: a user interface that records what the user
// would see, ROM images in memory, scratch folders, and the Shift-JIS
// oracle. (Files in memory are platform/memory's MemoryFileSystem.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/user_interface.h"
#include "platform/memory/memory_file_system.h"
#include "rom/rom_image.h"

namespace zt8::test {

// UTF-8 text as code page 932 bytes, converted by the system's encoder
// (iconv's CP932), not by anything of ours.
std::string Cp932(std::string_view utf8);

// Code page 932 bytes as UTF-8, decoded by the system (iconv's CP932, or
// Windows' code page 932), refusing bytes it has no character for.
std::string Utf8FromCp932(std::string_view sjis);
// True when the system's own UTF-8 decoder takes all of `bytes`.
bool SystemTakesAsUtf8(std::string_view bytes);

// A message as the user saw it.
struct ShownMessage {
  std::string text;
  std::string caption;
  std::string utf8Text;
  MessageIcon icon;
  bool success;
};

// Records every message and usage text, and answers the file choice with
// `answer` (or refuses when there is none).
class RecordingUserInterface final : public UserInterface {
 public:
  bool ChooseRomFile(std::string& path) override;
  void ShowMessage(const Message& message) override;
  void ShowUsage(std::string_view text, bool error) override;
  bool KeepOutputOff(const FileIdentity& file) override;
  bool PrintText(std::string_view text) override;
  void NoteWrittenFolder(const std::string& folder) override;

  std::optional<std::string> answer;
  // Called with each message as it is shown.
  std::function<void(const Message&)> onMessage;

  // False for a program with no standard output (started without a
  // console): PrintText then shows nothing.
  bool hasOutput = true;
  std::vector<std::string> printed;  // what PrintText wrote

  // The files its messages would go into, as a redirection makes them.
  std::vector<FileIdentity> outputs;

  std::string initialFileName;        // what ChooseRomFile was given
  std::vector<FileIdentity> keptOff;  // what KeepOutputOff was given
  std::vector<ShownMessage> shown;
  std::vector<std::string> usage;  // help, version and usage-error texts
  // What NoteWrittenFolder was told, with the number of messages shown by
  // then.
  std::vector<std::pair<std::string, std::size_t>> writtenFolders;
};

// The image `bytes` as the file "rom.smc" of `files`, opened into `rom`
// (whose earlier file is closed first) with its data after `headerOffset`
// bytes, failing as `faults` say.
inline constexpr char kRomName[] = "rom.smc";
void AttachImage(RomImage& rom, MemoryFileSystem& files,
                 std::vector<std::uint8_t> bytes, std::uint32_t headerOffset,
                 const FileFaults& faults = {});

// The paths the run created (or tried to), in order.
std::vector<std::string> Created(const MemoryFileSystem& files);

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
