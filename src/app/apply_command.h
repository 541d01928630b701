// zt8dump apply [--force] -o OUT BASE PATCH...: writes BASE with each PATCH
// (BPS, IPS or UPS) applied in order, its copier header kept.
#pragma once

#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/user_interface.h"

namespace zt8 {

inline constexpr char ApplyCommandName[] = "apply";
// Its usage line, and what it does in a few words (the program's help
// lists every command so).
inline constexpr char ApplyCommandUsage[] =
    "usage: zt8dump apply [--force] -o OUT BASE PATCH...\n";
inline constexpr char ApplyCommandSummary[] =
    "writes BASE with each BPS, IPS or UPS patch applied in order";

// Runs the command on the arguments after "apply" and returns the exit
// status: 0 when OUT was written, 1 on any refusal (nothing is written), 2
// for a usage error.
int RunApplyCommand(FileSystem& files, UserInterface& user,
                    const std::vector<std::string>& args);

}  // namespace zt8
