// The POSIX front end: the terminal stands in for the file dialog and the
// message boxes.
#pragma once

#include <string>
#include <string_view>

#include "io/user_interface.h"

namespace zt8 {

class TerminalUserInterface final : public UserInterface {
 public:
  // Asks for the path on standard input, showing the initial text as the
  // hint (on a terminal). An empty answer or the end of input is a refusal;
  // an answer longer than any path is returned cut, and fails to open. An
  // answer that names no file as typed is taken as a terminal pastes a
  // path (PastedPath).
  bool ChooseRomFile(std::string& path) override;

  // Prints "CAPTION: TEXT" as UTF-8: the completion message on standard
  // output, every other message on standard error.
  void ShowMessage(const Message& message) override;

  // Prints the help and the version on standard output, a usage error on
  // standard error.
  void ShowUsage(std::string_view text, bool error) override;

  // The line ShowMessage prints for `message`, its line feed included.
  static std::string LineOf(const Message& message);

  // True when standard output or standard error is `file`; what would go
  // there then goes to the other one, or nowhere when both are that file.
  bool KeepOutputOff(const FileIdentity& file) override;

 private:
  // Writes `text` to `fd` (standard output or error), or to the other one
  // when `fd` is kept off.
  void Write(int fd, std::string_view text) const;

  bool stdoutKeptOff_ = false;
  bool stderrKeptOff_ = false;
};

}  // namespace zt8
