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

  // A modal message box with an OK button, and the error icon for errors;
  // the success message names the folder the files went into. With
  // standard output redirected, the message's line goes to a stream
  // instead, as the Linux program writes it: errors to standard error.
  void ShowMessage(const Message& message) override;

  // A box with the caption "zt8dump": the help, the version, a command's
  // lines or a usage error (with the error icon); a text longer than a
  // short box shows well goes into a resizable window instead
  // (text_window.h). With standard output redirected, written there (an
  // error to standard error) instead.
  void ShowUsage(std::string_view text, bool error) override;

  void NoteWrittenFolder(const std::string& folder) override;

  // To standard output where the program was given one: a file, a pipe or
  // a device such as NUL gets the UTF-8 bytes. Otherwise to the console of
  // the program that started it (cmd.exe, PowerShell), attached to for
  // this, as UTF-16 whatever its code page. False when there is neither (a
  // start from Explorer).
  bool PrintText(std::string_view text) override;

  // Keeps the texts off a redirected standard output or error that is
  // `file`: they go to the other stream, or nowhere.
  bool KeepOutputOff(const FileIdentity& file) override;

 private:
  // With standard output redirected (a file, a pipe: a run from cmd.exe or
  // a script), writes `text` to a stream as the Linux program does instead
  // of showing a box: an error to standard error when that is redirected
  // too, else to the console, else to standard output; the rest to
  // standard output; a stream kept off gives way to the other. False, and
  // nothing written, when standard output is not redirected.
  bool ToStream(std::string_view text, bool error) const;

  std::string writtenFolder_;  // UTF-8; empty until a run has written
  bool outputKeptOff_ = false;
  bool errorsKeptOff_ = false;
};

}  // namespace zt8
