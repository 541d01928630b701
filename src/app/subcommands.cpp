#include "app/subcommands.h"

#include <array>

#include "app/apply_command.h"
#include "app/diff_command.h"
#include "app/info_command.h"
#include "app/patch_command.h"

namespace zt8 {
namespace {

constexpr std::array<Subcommand, 4> Subcommands{{
    {InfoCommandName, RunInfoCommand},
    {PatchCommandName, RunPatchCommand},
    {DiffCommandName, RunDiffCommand},
    {ApplyCommandName, RunApplyCommand},
}};

}  // namespace

const Subcommand* FindSubcommand(std::string_view firstArgument) {
  for (const Subcommand& command : Subcommands) {
    if (command.name == firstArgument) return &command;
  }
  return nullptr;
}

}  // namespace zt8
