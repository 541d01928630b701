// zt8dump [OPTIONS] [ROM]: writes the monster and item data of a ROM image
// into the output folder (by default the current one). Without ROM it asks
// for the file on the terminal.
#include <optional>
#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "platform/posix/process.h"
#include "platform/posix/terminal_platform.h"

int main(int argc, char** argv) {
  if (!zt8::PrepareProcess()) return 1;  // before any file is opened
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  zt8::TerminalPlatform platform(std::nullopt);
  return zt8::RunProgram(platform, args);
}
