// The command line of both front ends:
//   zt8dump [OPTIONS] [ROM]
#pragma once

#include <string>
#include <vector>

#include "app/options.h"

namespace zt8 {

// The program's version, as `--version` prints it after the name.
extern const char* const ProgramVersion;

struct CommandLine {
  enum class Action {
    Run,         // `options` say what to do
    Help,        // `text` is the help
    Version,     // `text` is the version line
    UsageError,  // `text` names the bad option or value, then the usage line
  };
  Action action = Action::Run;
  RunOptions options;
  std::string text;  // UTF-8, ending with a line feed
};

// Parses the arguments after the program's name (UTF-8).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "zt8dump: MESSAGE", then the usage line, for an error found past parsing.
std::string UsageErrorText(const std::string& message);

}  // namespace zt8
