/*
 * Finds the handler for a first argument by exact, case-sensitive comparison with a fixed table;
 * the pointer returned stays valid because the table is static.
 */
#include "app/subcommands.h"

#include <array>

#include "app/diff_command.h"
#include "app/info_command.h"
#include "app/patch_command.h"

namespace zt8 {
namespace {

constexpr std::array<Subcommand, 3> Subcommands{{
    {InfoCommandName, RunInfoCommand},
    {PatchCommandName, RunPatchCommand},
    {DiffCommandName, RunDiffCommand},
}};

}  // namespace

const Subcommand* FindSubcommand(std::string_view firstArgument) {
  for (const Subcommand& command : Subcommands) {
    if (command.name == firstArgument) return &command;
  }
  return nullptr;
}

}  // namespace zt8
