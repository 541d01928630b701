// zt8dump info [--json] ROM...: says what each file is, by its size, its
// digests and its cartridge header, and what a dump of it would do. It only
// reads: nothing is written, and no file is refused for its size.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/input_file.h"
#include "io/file_system.h"
#include "io/user_interface.h"
#include "model/rom_info.h"
#include "rom/rom_error.h"

namespace zt8 {

inline constexpr char InfoCommandName[] = "info";
// Its usage line, and what it does in a few words (the program's help
// lists every command so).
inline constexpr char InfoCommandUsage[] =
    "usage: zt8dump info [--json] [--base ROM] ROM...\n";
inline constexpr char InfoCommandSummary[] =
    "says what each file is: its size, layout, hashes, internal header, and "
    "what a dump of it would do; of a patch, what it says of itself and, with "
    "--base, whether it applies";

// What a dump of a file would show, from what the ROM reader found.
DumpOutcome DumpOutcomeFor(RomError error);
// What info shows of a patch, from what it says of itself.
PatchFacts FactsOf(const PatchInfo& patch, PatchError error);

// What the dump says of a file its opener refuses (None: nothing).
DumpOutcome DumpOutcomeFor(InputRefusal refusal);

// The notes on a surveyed file, in the order they are shown.
std::vector<std::string_view> NotesFor(const RomInfo& info);

// Runs the command on the arguments after "info" and returns the exit
// status: 0 when every file was read, 1 when one could not be (its line on
// the error channel says why), 2 for a usage error. The report is shown in
// one piece through the user interface's usage channel (standard output,
// or one message box).
int RunInfoCommand(FileSystem& files, UserInterface& user,
                   const std::vector<std::string>& args);

}  // namespace zt8
