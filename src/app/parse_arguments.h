// Parsing a command's arguments with CLI11 as every command of the tool
// does it. For the app's own sources only: it is the one header of the app
// that includes CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace zt8 {

// Parses `args` (after the program's and the command's names) with `app`.
// Throws what CLI11 throws, with two mends: an option given as "--name="
// with nothing after the "=" is a missing value (CLI11 would take the next
// argument as its value), and of the arguments not expected the first alone
// is named, as given (CLI11 names them all, last first, with "--" among
// them).
void ParseArguments(CLI::App& app, const std::vector<std::string>& args);

}  // namespace zt8
