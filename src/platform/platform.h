// The little that the tool needs of the operating system: files, the choice
// of the ROM file, and blocking messages. The core calls only this interface;
// each platform implements it once (posix/, win32/), and tests use doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zt8 {

// An open file. Destroying it closes it; it is never shared or copied.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;

  // The whole size of the file in bytes.
  virtual bool Size(std::uint64_t& size) = 0;
  // Sets the position for the next read or write, counted from the start.
  virtual bool Seek(std::uint32_t position) = 0;
  // Reads up to `count` bytes; `got` is 0 only at the end of the file.
  // Returns false when the read itself fails.
  virtual bool Read(void* buffer, std::size_t count, std::size_t& got) = 0;
  // Writes all `count` bytes, or returns false.
  virtual bool Write(const void* data, std::size_t count) = 0;
};

enum class MessageIcon { None, Error };

// A message the user sees. `text` and `caption` are Shift-JIS (code page
// 932) bytes; `utf8Text` and `utf8Caption` are the same texts in UTF-8, kept
// beside them so that showing a message never needs a conversion (nor
// anything loaded) at the moment it is shown. `success` is true for the one
// message that announces a finished run.
struct Message {
  std::string_view text;
  std::string_view caption;
  std::string_view utf8Text;
  std::string_view utf8Caption;
  MessageIcon icon;
  bool success;
};

class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // Asks the user for a ROM file. `path` holds the initial file-name text on
  // entry and the chosen path on success. False when nothing was chosen.
  virtual bool ChooseRomFile(std::string& path) = 0;

  // Shows a message and returns once the user has seen it.
  virtual void ShowMessage(const Message& message) = 0;

  // Opens an existing file for reading and writing, shared with nobody.
  // Null when the file is missing, cannot be written or is in use.
  virtual std::unique_ptr<File> OpenExclusive(const std::string& path) = 0;

  // Creates a file for writing, shared with nobody, replacing any file of
  // that name. Null when it cannot be created.
  virtual std::unique_ptr<File> CreateAlways(const std::string& path) = 0;
};

}  // namespace zt8
