// Parsing a command's arguments with CLI11 as every command of the tool
// does it. For the app's own sources only: it is the one header of the app
// that includes CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/user_interface.h"

namespace zt8 {

// Parses `args` (after the program's and the command's names) with `app`.
// Options are taken only as they begin with a dash, on every system (an
// argument that begins with '/' is a path). Throws what CLI11 throws, with
// two mends: an option given as "--name=" with nothing after the "=" is a
// missing value (CLI11 would take the next argument as its value), and of
// the arguments not expected the first alone is named, as given (CLI11
// names them all, last first, with "--" among them).
void ParseArguments(CLI::App& app, const std::vector<std::string>& args);

// A usage error of the command `command` (info, diff, patch): "zt8dump
// COMMAND: MESSAGE", then the command's usage line.
std::string CommandUsageError(std::string_view command,
                              std::string_view message,
                              std::string_view usageLine);

// Parses a command's arguments as every command does: asked for help, it
// shows the help; given a usage error, it shows its text. Either way it
// returns the status the command ends with (0, 2); nothing when the command
// is to run.
std::optional<int> ParseCommand(CLI::App& app,
                                const std::vector<std::string>& args,
                                UserInterface& user, std::string_view command,
                                std::string_view usageLine);

}  // namespace zt8
