#include "app/parse_arguments.h"

#include <algorithm>

namespace zt8 {
namespace {

// "--output-dir=", "--format=" or "--encoding=": CLI11 would take the next
// argument as the value of an option whose "=" has nothing after it. Such
// an argument before "--" is refused as a missing value, in the words
// CLI11 uses for an option at the end of the line.
void RefuseEmptyAssignments(const CLI::App& app,
                            const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return;
    if (arg.size() < 4 || !arg.starts_with("--") || arg.back() != '=') {
      continue;
    }
    const CLI::Option* option =
        app.get_option_no_throw(arg.substr(0, arg.size() - 1));
    if (option != nullptr && option->get_type_size() > 0) {
      throw CLI::ArgumentMismatch::TypedAtLeast(option->get_name(), 1,
                                                option->get_type_name());
    }
  }
}

// An option given an empty value ("-o ''") is refused as a missing value,
// as its "--name=" form is: no command has a value that may be empty.
void RefuseEmptyValues(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (!option->nonpositional() || option->get_type_size() <= 0) continue;
    for (const std::string& value : option->results()) {
      if (value.empty()) {
        throw CLI::ArgumentMismatch::TypedAtLeast(option->get_name(), 1,
                                                  option->get_type_name());
      }
    }
  }
}

// CLI11 keeps the arguments it did not expect in their order but joins them
// last first in its message, "--" among them. The message names the first
// of them alone; the "--" that ends the options is not one of them (the
// first "--" CLI11 keeps is always that one).
std::string UnexpectedArgumentText(const CLI::App& app) {
  std::vector<std::string> left = app.remaining();
  const auto mark = std::find(left.begin(), left.end(), "--");
  if (mark != left.end()) left.erase(mark);
  return left.empty() ? std::string()
                      : "The following argument was not expected: " + left[0];
}

}  // namespace

void ParseArguments(CLI::App& app, const std::vector<std::string>& args) {
  // Options begin with a dash on every system: an argument that begins
  // with '/' is a path on the current drive (CLI11 would take "/o:DIR" as
  // -o on Windows). The Windows front end makes "/?" the help itself.
  app.allow_windows_style_options(false);
  RefuseEmptyAssignments(app, args);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    RefuseEmptyValues(app);
  } catch (const CLI::ExtrasError&) {
    const std::string text = UnexpectedArgumentText(app);
    if (text.empty()) throw;
    throw CLI::ParseError(text, CLI::ExitCodes::ExtrasError);
  }
}

std::string CommandUsageError(std::string_view command,
                              std::string_view message,
                              std::string_view usageLine) {
  std::string text = "zt8dump ";
  text.append(command).append(": ").append(message).append("\n");
  return text.append(usageLine);
}

std::optional<int> ParseCommand(CLI::App& app,
                                const std::vector<std::string>& args,
                                UserInterface& user, std::string_view command,
                                std::string_view usageLine) {
  try {
    ParseArguments(app, args);
  } catch (const CLI::CallForHelp&) {
    user.ShowUsage(app.help(), false);
    return 0;
  } catch (const CLI::ParseError& error) {
    user.ShowUsage(CommandUsageError(command, error.what(), usageLine), true);
    return 2;
  }
  return std::nullopt;
}

}  // namespace zt8
