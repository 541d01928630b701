#include "app/subcommands.h"

#include <array>
#include <string>

#include "app/apply_command.h"
#include "app/diff_command.h"
#include "app/info_command.h"
#include "app/patch_command.h"

namespace zt8 {
namespace {

constexpr std::array<Subcommand, 4> Subcommands{{
    {InfoCommandName, InfoCommandUsage, InfoCommandSummary, RunInfoCommand},
    {DiffCommandName, DiffCommandUsage, DiffCommandSummary, RunDiffCommand},
    {PatchCommandName, PatchCommandUsage, PatchCommandSummary, RunPatchCommand},
    {ApplyCommandName, ApplyCommandUsage, ApplyCommandSummary, RunApplyCommand},
}};

}  // namespace

std::string CommandsHelp() {
  std::string text = "Commands (each tells more with --help):";
  for (const Subcommand& command : Subcommands) {
    std::string_view usage = command.usage;
    usage.remove_prefix(std::string_view("usage: ").size());
    while (!usage.empty() && usage.back() == '\n') usage.remove_suffix(1);
    text.append("\n  ").append(usage).append("\n      ");
    text.append(command.summary).append(".");
  }
  return text;
}

const Subcommand* FindSubcommand(std::string_view firstArgument) {
  for (const Subcommand& command : Subcommands) {
    if (command.name == firstArgument) return &command;
  }
  return nullptr;
}

}  // namespace zt8
