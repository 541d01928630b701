// The POSIX front end: the terminal stands in for the file dialog and the
// message boxes.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace zt8 {

class TerminalPlatform final : public Platform {
 public:
  // With `romPath`, that file is the user's choice and no prompt is shown.
  explicit TerminalPlatform(std::optional<std::string> romPath);

  // Asks for the path on standard input, showing the initial text as the
  // hint (on a terminal). An empty answer or the end of input is a refusal;
  // an answer longer than any path is returned cut, and fails to open.
  bool ChooseRomFile(std::string& path) override;

  // Prints "CAPTION: TEXT" as UTF-8: the completion message on standard
  // output, every other message on standard error.
  void ShowMessage(const Message& message) override;

  // Prints the help and the version on standard output, a usage error on
  // standard error.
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
