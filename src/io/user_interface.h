// What the run needs of the user: the choice of the ROM file and the
// messages it shows. Each front end implements it once (a terminal, dialog
// boxes, the browser page), and tests and fuzzers record it.
#pragma once

#include <string>
#include <string_view>

#include "io/file.h"
#include "io/message.h"

namespace zt8 {

class UserInterface {
 public:
  UserInterface() = default;
  UserInterface(const UserInterface&) = delete;
  UserInterface& operator=(const UserInterface&) = delete;
  virtual ~UserInterface() = default;

  // Asks the user for a ROM file. `path` holds the initial file-name text on
  // entry and the chosen path on success. False when nothing was chosen.
  [[nodiscard]] virtual bool ChooseRomFile(std::string& path) = 0;

  // Shows a message and returns once the user has seen it.
  virtual void ShowMessage(const Message& message) = 0;

  // Shows the help, the version or a usage error (UTF-8 text ending with a
  // line feed); `error` tells a usage error from the others.
  virtual void ShowUsage(std::string_view text, bool error) = 0;

  // Writes `text` (UTF-8, ending with a line feed), a command's result, to
  // standard output, as the program's output rather than a message. False
  // when the program has no standard output to write it to (a program
  // started without a console): nothing was shown, and the command gives
  // its result another way. By default it is shown as ShowUsage shows a
  // text that is no error.
  [[nodiscard]] virtual bool PrintText(std::string_view text) {
    ShowUsage(text, false);
    return true;
  }

  // The folder (its full path, UTF-8) the files that the next success
  // message reports were written into, told just before it is shown. A
  // front end whose boxes name it keeps it; by default nothing.
  virtual void NoteWrittenFolder(const std::string& /*folder*/) {}

  // Keeps every later message off `file` (the ROM): true when one of the
  // places the messages go to is that file, as a redirection of standard
  // output or error onto it makes it; they then go to the others only. A
  // front end whose messages go into no file (boxes, a page) has nothing
  // to keep off.
  [[nodiscard]] virtual bool KeepOutputOff(const FileIdentity&) {
    return false;
  }
};

}  // namespace zt8
