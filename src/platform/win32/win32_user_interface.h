// The Windows front end: the common open-file dialog and message boxes
// without an owner window.
#pragma once

#include <string>
#include <string_view>

#include "io/user_interface.h"

namespace zt8 {

class Win32UserInterface final : public UserInterface {
 public:
  // Runs the open-file dialog with `path` as the initial file-name text.
  // On success `path` holds the chosen file as UTF-8.
  bool ChooseRomFile(std::string& path) override;

  // A modal message box with an OK button, and the error icon for errors.
  void ShowMessage(const Message& message) override;

  // A box with the caption "zt8dump": the help, the version, or a usage
  // error (with the error icon).
  void ShowUsage(std::string_view text, bool error) override;
};

}  // namespace zt8
