// zt8dump [OPTIONS] [ROM]: writes the monster and item data of a ROM image
// into the output folder (by default the current one). Without ROM it asks
// for the file on the terminal.
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/run_sequence.h"
#include "platform/native_file_system.h"
#include "platform/posix/process.h"
#include "platform/posix/terminal_user_interface.h"

int main(int argc, char** argv) {
  if (!zt8::PrepareProcess()) return 1;  // before any file is opened
  // Made before it can be needed: the handler only writes it.
  static const std::string interrupted =
      zt8::TerminalUserInterface::LineOf(zt8::messages::kInterrupted);
  if (!zt8::EndOnInterrupt(interrupted)) return 1;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  zt8::NativeFileSystem files;
  zt8::TerminalUserInterface user;
  return zt8::RunProgram(files, user, args);
}
