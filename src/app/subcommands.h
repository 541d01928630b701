// The commands other than the dump, each chosen by a first argument that is
// its name (`zt8dump info ...`). A ROM of such a name is given as ./info or
// after "--".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"
#include "io/user_interface.h"

namespace zt8 {

struct Subcommand {
  std::string_view name;
  std::string_view usage;    // "usage: zt8dump NAME ..." and a line feed
  std::string_view summary;  // what it does, in a few words
  // Runs on the arguments after the name; returns the exit status.
  int (*run)(FileSystem& files, UserInterface& user,
             const std::vector<std::string>& args);
};

// The subcommand a first argument names, or null.
const Subcommand* FindSubcommand(std::string_view firstArgument);

// Every command's usage and what it does, a paragraph each, for the
// program's help.
std::string CommandsHelp();

}  // namespace zt8
