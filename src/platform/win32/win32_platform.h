// The Windows front end: the common open-file dialog and message boxes
// without an owner window.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace zt8 {

class Win32Platform final : public Platform {
 public:
  // With `romPath` (UTF-8), that file is the user's choice and the dialog is
  // not shown: a file dropped on the program's icon arrives this way.
  explicit Win32Platform(std::optional<std::string> romPath);

  // Runs the open-file dialog with `path` as the initial file-name text.
  // On success `path` holds the chosen file as UTF-8.
  bool ChooseRomFile(std::string& path) override;

  // A modal message box with an OK button, and the error icon for errors.
  void ShowMessage(const Message& message) override;

  // A box with the caption "zt8dump": the help, the version, or a usage
  // error (with the error icon).
  void ShowUsage(std::string_view text, bool error) override;

  std::unique_ptr<File> OpenExclusive(const std::string& path) override;
  std::unique_ptr<File> CreateAlways(const std::string& path) override;
  std::unique_ptr<File> CreateTemporary(const std::string& path,
                                        std::string& temporaryPath) override;
  bool Replace(const std::string& temporaryPath,
               const std::string& path) override;
  void Remove(const std::string& temporaryPath) override;
  bool IsWritableFolder(const std::string& path) override;

 private:
  std::optional<std::string> romPath_;
};

}  // namespace zt8
