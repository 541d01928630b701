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
  // an answer longer than any path is returned cut, and fails to open.
  bool ChooseRomFile(std::string& path) override;

  // Prints "CAPTION: TEXT" as UTF-8: the completion message on standard
  // output, every other message on standard error.
  void ShowMessage(const Message& message) override;

  // Prints the help and the version on standard output, a usage error on
  // standard error.
  void ShowUsage(std::string_view text, bool error) override;

  // The line ShowMessage prints for `message`, its line feed included.
  static std::string LineOf(const Message& message);
};

}  // namespace zt8
