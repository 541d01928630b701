#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <utility>

#include "app/parse_arguments.h"

namespace zt8 {
namespace {

constexpr char UsageLine[] = "usage: zt8dump [OPTIONS] [ROM]\n";

constexpr char Description[] =
    "Reads the ROM image of the Super Famicom game ZT8 (4 MiB, 4 MiB with a "
    "512-byte copier header, or 6 MiB) and writes its monster and item data: "
    "MonsterData.txt and ItemData.txt (Shift-JIS text), and on request "
    "MonsterData.csv, ItemData.csv, MonsterData.json, ItemData.json and "
    "ZT8Data.html. Without ROM it asks for the file.";

constexpr char Footer[] =
    "Exit status: 0 when the reports were written; 1 after a failure with ROM "
    "given; 2 for a usage error. Asked for the file, it always exits with 0 "
    "unless the options were wrong.\n\n"
    "zt8dump info [--json] ROM... says what each file is (its header and "
    "hashes); zt8dump diff OLD NEW lists what changed between two images, "
    "field by field; zt8dump patch -o OUT BASE EDITS... turns edited CSV or "
    "JSON exports into a BPS or IPS patch or a patched image. Each of them "
    "tells more with --help.";

// Every form is written by "all".
constexpr char AllFormats[] = "all";

// The names --format accepts.
std::vector<std::string> FormatChoices() {
  std::vector<std::string> names;
  for (const FormatName& entry : FormatNames) {
    names.emplace_back(entry.name);
  }
  names.emplace_back(AllFormats);
  return names;
}

// "{a,b,c}": how the help and the usage errors show a list of choices.
std::string ChoiceList(const std::vector<std::string>& names) {
  std::string list = "{";
  for (const std::string& name : names) {
    if (list.size() > 1) list += ',';
    list += name;
  }
  return list + "}";
}

// Why `value` is not one of `names` ("x not in {a,b}"), or nothing when it
// is. A plain list and loop: the parser's own set checks cost a run more
// than the rest of its options together.
std::string NotAmong(const std::string& value,
                     const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (value == name) return {};
  }
  return value + " not in " + ChoiceList(names);
}

// "What to write: text (the default), csv, json, html or all; ...".
std::string FormatHelp() {
  const RunOptions defaults;
  std::string help = "What to write: ";
  for (const FormatName& entry : FormatNames) {
    help.append(entry.name);
    if (defaults.formats == std::vector<Format>{entry.format}) {
      help.append(" (the default)");
    }
    help.append(", ");
  }
  help.resize(help.size() - 2);
  return help + " or " + AllFormats + "; comma-separated or repeated";
}

// The items of one --format value, split at its commas; an empty item (as
// in "", "csv," or "csv,,json") is one of them, and no format has its name.
std::vector<std::string> FormatItems(const std::string& list) {
  std::vector<std::string> items;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t comma = list.find(',', begin);
    items.push_back(list.substr(begin, comma - begin));
    if (comma == std::string::npos) return items;
    begin = comma + 1;
  }
}

}  // namespace

std::string UsageErrorText(const std::string& message) {
  return "zt8dump: " + message + "\n" + UsageLine;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // The command line of nearly every run, a ROM and nothing else, is taken
  // as the parser below takes it (its one positional argument; every option
  // at its default) without building the parser, whose first use costs a
  // run about as much as rendering both reports. A test holds the two
  // equal.
  if (args.size() == 1 && !args.front().starts_with('-')) {
    CommandLine result;
    result.options.romPath = args.front();
    return result;
  }
  CLI::App app(Description, "zt8dump");
  app.footer(Footer);
  app.set_version_flag("--version", std::string("zt8dump ") + ProgramVersion,
                       "Print the program's name and version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
  // Options begin with a dash on every system: an argument that begins
  // with '/' is a path (CLI11 would take "/o:DIR" as -o on Windows). The
  // Windows front end makes "/?" the help itself.
  app.allow_windows_style_options(false);

  std::string rom;
  std::string outputDir;
  std::string encoding = "sjis";
  std::vector<std::string> formats;
  app.add_option("ROM", rom,
                 "The ROM image (.smc, .fig or any name); after -- it may "
                 "begin with a dash");
  app.add_option("-o,--output-dir", outputDir,
                 "The folder the files are written into (default: the "
                 "current folder); it must exist and be writable")
      ->type_name("DIR");
  app.add_option("--encoding", encoding,
                 "The encoding of MonsterData.txt and ItemData.txt: sjis "
                 "(Shift-JIS, the default) or utf-8")
      ->type_name("ENC")
      ->check(CLI::Validator(
          [](std::string& value) {
            return NotAmong(value, {"sjis", "utf-8"});
          },
          ChoiceList({"sjis", "utf-8"})));
  // Each value is split here, not by CLI11, which would drop empty items.
  const std::vector<std::string> formatNames = FormatChoices();
  app.add_option("--format", formats, FormatHelp())
      ->type_name("LIST")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [formatNames](std::string& list) {
            for (const std::string& item : FormatItems(list)) {
              std::string refusal = NotAmong(item, formatNames);
              if (!refusal.empty()) return refusal;
            }
            return std::string();
          },
          ChoiceList(formatNames)));

  CommandLine result;
  try {
    ParseArguments(app, args);
    // An empty folder name is no folder (it is not the current folder).
    if (app.count("--output-dir") > 0 && outputDir.empty()) {
      const CLI::Option* option = app.get_option("--output-dir");
      throw CLI::ArgumentMismatch::TypedAtLeast(option->get_name(), 1,
                                                option->get_type_name());
    }
  } catch (const CLI::CallForHelp&) {
    result.action = CommandLine::Action::Help;
    result.text = app.help();
    return result;
  } catch (const CLI::CallForVersion& version) {
    result.action = CommandLine::Action::Version;
    result.text = std::string(version.what()) + "\n";
    return result;
  } catch (const CLI::ParseError& error) {
    result.action = CommandLine::Action::UsageError;
    result.text = UsageErrorText(error.what());
    return result;
  }

  RunOptions& options = result.options;
  if (app.count("ROM") > 0) {
    options.romPath = rom;
  }
  options.outputDir = outputDir;
  options.encoding =
      encoding == "utf-8" ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
  if (!formats.empty()) {
    options.formats.clear();
    std::vector<std::string> names;
    for (const std::string& list : formats) {
      for (std::string& item : FormatItems(list)) {
        names.push_back(std::move(item));
      }
    }
    for (const std::string& name : names) {
      if (name == AllFormats) {
        options.formats.clear();
        for (const FormatName& entry : FormatNames) {
          options.formats.push_back(entry.format);
        }
        break;
      }
      for (const FormatName& entry : FormatNames) {
        if (name == entry.name && !options.Wants(entry.format)) {
          options.formats.push_back(entry.format);
        }
      }
    }
  }
  return result;
}

}  // namespace zt8
