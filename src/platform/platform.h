// The little that the tool needs of the operating system: files, the choice
// of the ROM file, and blocking messages. The core calls only this interface;
// each platform implements it once (posix/, win32/), and tests use doubles.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace zt8 {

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

  // Shows the help, the version or a usage error (UTF-8 text ending with a
  // line feed); `error` tells a usage error from the others.
  virtual void ShowUsage(std::string_view text, bool error) = 0;

  // Opens an existing regular file for reading only, shared with nobody
  // that honours the lock. Null when the file is missing, is not a regular
  // file, cannot be written by the user (as a sign that it is not theirs to
  // use) or is in use.
  virtual std::unique_ptr<File> OpenExclusive(const std::string& path) = 0;

  // Creates a file for writing, shared with nobody, replacing any file of
  // that name: it is written from its start, and SetEnd() ends it after
  // the last byte written. Null when it cannot be created or the name is
  // not a regular file.
  virtual std::unique_ptr<File> CreateAlways(const std::string& path) = 0;

  // Creates a new file for writing beside `path` (in the same folder) under
  // a name of its own, given back in `temporaryPath`. Null when it cannot.
  virtual std::unique_ptr<File> CreateTemporary(const std::string& path,
                                                std::string& temporaryPath) = 0;

  // Moves a closed temporary file over `path` in one step, replacing any
  // file of that name. False when it cannot (the temporary file stays).
  virtual bool Replace(const std::string& temporaryPath,
                       const std::string& path) = 0;

  // Removes a temporary file.
  virtual void Remove(const std::string& temporaryPath) = 0;

  // True when `path` is an existing folder that files can be created in.
  virtual bool IsWritableFolder(const std::string& path) = 0;
};

}  // namespace zt8
