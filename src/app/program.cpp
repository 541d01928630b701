#include <new>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/run_sequence.h"
#include "app/subcommands.h"

namespace zt8 {
namespace {

int Program(FileSystem& files, UserInterface& user,
            const std::vector<std::string>& args) {
  if (!args.empty()) {
    if (const Subcommand* command = FindSubcommand(args.front())) {
      return command->run(files, user, {args.begin() + 1, args.end()});
    }
  }
  const CommandLine commandLine = ParseCommandLine(args);
  switch (commandLine.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
      user.ShowUsage(commandLine.text, false);
      return 0;
    case CommandLine::Action::UsageError:
      user.ShowUsage(commandLine.text, true);
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  const RunOptions& options = commandLine.options;
  // A folder the files cannot go to is refused before the ROM is read.
  if (!options.outputDir.empty() &&
      !files.IsWritableFolder(options.outputDir)) {
    user.ShowUsage(UsageErrorText("--output-dir: " + options.outputDir +
                                  ": not a folder that can be written"),
                   true);
    return 2;
  }
  // The folder as the command line meant it, before the dialog that asks
  // for the ROM can change the current folder.
  RunOptions resolved = options;
  resolved.outputDir = files.AbsolutePath(options.outputDir);
  bool usageError = false;
  const bool finished = RunSequence(files, user, resolved, &usageError);
  if (usageError) return 2;
  // Asked for the ROM, the run ends with 0 whatever happened, like the
  // Windows program started by a double-click; with the ROM given, the exit
  // status tells scripts whether it worked.
  if (!options.romPath) return 0;
  return finished ? 0 : 1;
}

}  // namespace

int RunProgram(FileSystem& files, UserInterface& user,
               const std::vector<std::string>& args) {
  // An allocation that fails anywhere below ends the run here, after every
  // owner on the way has let go (a temporary file is removed, the folder
  // and the ROM released), so each file is the old one or a whole new one.
  try {
    return Program(files, user, args);
  } catch (const std::bad_alloc&) {
  }
  try {
    user.ShowMessage(messages::kOutOfMemory);
  } catch (const std::bad_alloc&) {
    // Not even the message fits; the exit status still tells.
  }
  return 1;
}

}  // namespace zt8
