// zt8dump diff [--format LIST] [-o DIR] OLD NEW: decodes both images as the
// dump does and lists, field by field, what differs between them, with the
// bytes outside the known regions and a change of size. It only reads the
// two images.
#pragma once

#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/user_interface.h"

namespace zt8 {

inline constexpr char DiffCommandName[] = "diff";
// Its usage line, and what it does in a few words (the program's help
// lists every command so).
inline constexpr char DiffCommandUsage[] =
    "usage: zt8dump diff [--format LIST] [-o DIR] [--base ROM] OLD NEW\n";
inline constexpr char DiffCommandSummary[] =
    "lists what changed between two images, field by field in the game's names";

// The files --format writes, in the output folder.
inline constexpr char DiffJsonName[] = "ZT8Diff.json";
inline constexpr char DiffCsvName[] = "ZT8Diff.csv";
inline constexpr char DiffHtmlName[] = "ZT8Diff.html";

// Runs the command on the arguments after "diff" and returns the exit
// status, as diff(1) does: 0 when nothing differs, 1 when anything is
// listed, 2 for a usage error or a failure (a file that the dump would
// refuse gets the dump's message, after the file's name, on the error
// channel; a file that could not be written, its message).
int RunDiffCommand(FileSystem& files, UserInterface& user,
                   const std::vector<std::string>& args);

}  // namespace zt8
