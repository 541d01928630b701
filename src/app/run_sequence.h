// One run of the tool: choose a ROM, decode it, write the chosen files, say
// so. This is the one place that knows the run and talks to the user.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "io/file_system.h"
#include "io/user_interface.h"

namespace zt8 {

// The file-name text the file choice starts with.
inline constexpr char InitialFileName[] = "*.smc;*.fig";

// The names of the files, in the output folder: app/options.h.

// The whole run: the ROM and the files through `files`, the file choice and
// the messages through `user`. True when every chosen file was written and
// the completion message was shown; false after any failure, whose message
// (if it has one) has been shown. The ROM is closed on every path, after the
// completion message.
// `usageError`, when given, is set when the run was refused as a usage
// error (a patch as ROM without --base, --base with no patch).
bool RunSequence(FileSystem& files, UserInterface& user,
                 const RunOptions& options, bool* usageError = nullptr);

// The whole program for a front end: parses the arguments after the
// program's name, shows the help, the version or a usage error, checks the
// output folder, runs, and returns the exit status: 0 after success, 1
// after a failure with the ROM given as an argument, 2 for a usage error;
// asked for the ROM, 0 whatever the run's outcome.
int RunProgram(FileSystem& files, UserInterface& user,
               const std::vector<std::string>& args);

}  // namespace zt8
