// The Windows program's command line: wide arguments, as CommandLineToArgvW
// splits them, made into the UTF-8 arguments the core parses.
#pragma once

#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/user_interface.h"

namespace zt8 {

// The whole program for the arguments after the program's name. "/?" asks
// for the help, as on every Windows program. An argument that is not valid
// UTF-16 (an unpaired surrogate, which a Windows file name may hold) names
// nothing the program can open or write into: it is a usage error naming the
// argument, and nothing is read or written. Returns the exit status.
int RunWideProgram(FileSystem& files, UserInterface& user,
                   const std::vector<std::wstring>& args);

}  // namespace zt8
