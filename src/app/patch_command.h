// zt8dump patch [--dry-run] [--force] -o OUT BASE EDITS...: turns edited
// exports into a BPS or IPS patch, or the patched image, from BASE, which is
// only read.
#pragma once

#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/user_interface.h"

namespace zt8 {

inline constexpr char PatchCommandName[] = "patch";
// Its usage line, and what it does in a few words (the program's help
// lists every command so).
inline constexpr char PatchCommandUsage[] =
    "usage: zt8dump patch [--dry-run] [--force] [--base ROM] -o OUT BASE "
    "EDITS...\n";
inline constexpr char PatchCommandSummary[] =
    "turns edited CSV or JSON exports into a BPS or IPS patch or a patched "
    "image";

// Runs the command on the arguments after "patch" and returns the exit
// status: 0 when OUT was written or there was nothing to change (or the
// dry run listed the changes), 1 on any error (nothing is written), 2 for
// a usage error.
int RunPatchCommand(FileSystem& files, UserInterface& user,
                    const std::vector<std::string>& args);

}  // namespace zt8
