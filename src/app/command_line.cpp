#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "app/parse_arguments.h"
#include "app/subcommands.h"

namespace zt8 {
namespace {

constexpr char UsageLine[] = "usage: zt8dump [OPTIONS] [ROM]\n";

constexpr char Footer[] =
    "Exit status: 0 when the reports were written; 1 after a failure with ROM "
    "given; 2 for a usage error. Asked for the file, it always exits with 0 "
    "unless the options were wrong. Wherever a ROM is read, a BPS, IPS or "
    "UPS patch may stand in its place with --base ROM.";

// Every form is written by "all".
constexpr char AllFormats[] = "all";

// The options, as the parser is given them and as the plain command lines
// below are read.
constexpr std::string_view OutputDirShort = "-o";
constexpr std::string_view OutputDirLong = "--output-dir";
constexpr std::string_view EncodingOption = "--encoding";
constexpr std::string_view FormatOption = "--format";
constexpr std::string_view BaseOption = "--base";

// The name of each encoding on the command line (--encoding NAME).
struct EncodingName {
  std::string_view name;
  TextEncoding encoding;
};
constexpr EncodingName EncodingNames[] = {
    {"sjis", TextEncoding::ShiftJis},
    {"utf-8", TextEncoding::Utf8},
};

// The names --encoding accepts.
std::vector<std::string> EncodingChoices() {
  std::vector<std::string> names;
  for (const EncodingName& entry : EncodingNames) {
    names.emplace_back(entry.name);
  }
  return names;
}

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

// The help's first paragraph, the exports' files named in the order the
// run writes them: "... and on request MonsterData.csv, ... and ZT8Data.html".
std::string Description() {
  std::vector<std::string_view> exports;
  for (const FormatName& entry : FormatNames) {
    for (const ExportFile& file : entry.files) {
      if (!file.name.empty()) exports.push_back(file.name);
    }
  }
  std::string text =
      std::string(
          "Reads the ROM image of the Super Famicom game ZT8 (4 MiB, 4 MiB "
          "with a 512-byte copier header, or 6 MiB) and writes its monster "
          "and item data: ") +
      MonsterReportName + " and " + ItemReportName +
      " (Shift-JIS text), and on request ";
  for (std::size_t i = 0; i < exports.size(); ++i) {
    if (i > 0) text += i + 1 == exports.size() ? " and " : ", ";
    text.append(exports[i]);
  }
  return text + ". Without ROM it asks for the file.";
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

// Why a --format value is refused ("x not in {...}"), or nothing.
std::string FormatRefusal(const std::string& list,
                          const std::vector<std::string>& names) {
  for (const std::string& item : FormatItems(list)) {
    std::string refusal = NotAmong(item, names);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

// The options' values as they were given, before they are turned into
// what the run does.
struct GivenOptions {
  std::optional<std::string> rom;
  std::string outputDir;
  std::string encoding;              // empty when not given
  std::vector<std::string> formats;  // one list per --format
  std::optional<std::string> base;
};

RunOptions RunOptionsFrom(GivenOptions given) {
  RunOptions options;
  options.romPath = std::move(given.rom);
  options.basePath = std::move(given.base);
  options.outputDir = std::move(given.outputDir);
  for (const EncodingName& entry : EncodingNames) {
    if (given.encoding == entry.name) options.encoding = entry.encoding;
  }
  if (!given.formats.empty()) {
    options.formats.clear();
    std::vector<std::string> names;
    for (const std::string& list : given.formats) {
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
  return options;
}

// The command lines of nearly every run: at most one ROM, and the options
// above each written out plainly ("--encoding utf-8", "--format=all",
// "-o DIR", "--base ROM") with a value the parser accepts. They are read here
// as the parser reads them, without building it: its first use costs a run
// about as much as rendering both reports. Anything else (another option, "--",
// an empty value or one that begins with a dash, a second value for an
// option that takes one, a value the parser refuses) is left to the
// parser. A test holds the two equal.
std::optional<GivenOptions> TakePlainCommandLine(
    const std::vector<std::string>& args) {
  GivenOptions given;
  bool outputDirGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with('-')) {
      if (given.rom) return std::nullopt;
      given.rom = arg;
      continue;
    }
    std::string_view name = arg;
    std::string value;
    const std::size_t equals = arg.find('=');
    if (arg.starts_with("--") && equals != std::string::npos) {
      name = std::string_view(arg).substr(0, equals);
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (value.empty() || value.starts_with('-')) return std::nullopt;
    if (name == EncodingOption) {
      if (!given.encoding.empty() ||
          !NotAmong(value, EncodingChoices()).empty()) {
        return std::nullopt;
      }
      given.encoding = std::move(value);
    } else if (name == FormatOption) {
      if (!FormatRefusal(value, FormatChoices()).empty()) return std::nullopt;
      given.formats.push_back(std::move(value));
    } else if (name == OutputDirShort || name == OutputDirLong) {
      if (outputDirGiven) return std::nullopt;
      outputDirGiven = true;
      given.outputDir = std::move(value);
    } else if (name == BaseOption) {
      if (given.base) return std::nullopt;
      given.base = std::move(value);
    } else {
      return std::nullopt;
    }
  }
  return given;
}

}  // namespace

std::string UsageErrorText(const std::string& message) {
  return "zt8dump: " + message + "\n" + UsageLine;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (std::optional<GivenOptions> given = TakePlainCommandLine(args)) {
    CommandLine result;
    result.options = RunOptionsFrom(std::move(*given));
    return result;
  }
  CLI::App app(Description(), "zt8dump");
  app.footer(std::string(Footer) + "\n\n" + CommandsHelp());
  app.set_version_flag("--version", std::string("zt8dump ") + ProgramVersion,
                       "Print the program's name and version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");

  GivenOptions given;
  std::string rom;
  app.add_option("ROM", rom,
                 "The ROM image (.smc, .fig or any name); after -- it may "
                 "begin with a dash");
  app.add_option(std::string(OutputDirShort) + "," + std::string(OutputDirLong),
                 given.outputDir,
                 "The folder the files are written into (default: the "
                 "current folder); it must exist and be writable")
      ->type_name("DIR");
  const std::vector<std::string> encodingNames = EncodingChoices();
  app.add_option(std::string(EncodingOption), given.encoding,
                 "The encoding of MonsterData.txt and ItemData.txt: sjis "
                 "(Shift-JIS, the default) or utf-8")
      ->type_name("ENC")
      ->check(CLI::Validator(
          [encodingNames](std::string& value) {
            return NotAmong(value, encodingNames);
          },
          ChoiceList(encodingNames)));
  std::string base;
  app.add_option(std::string(BaseOption), base,
                 "The ROM a patch given as ROM (BPS, IPS or UPS) is applied "
                 "to, in memory; the dump is then that of the patched image")
      ->type_name("ROM");
  // Each value is split here, not by CLI11, which would drop empty items.
  const std::vector<std::string> formatNames = FormatChoices();
  app.add_option(std::string(FormatOption), given.formats, FormatHelp())
      ->type_name("LIST")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [formatNames](std::string& list) {
            return FormatRefusal(list, formatNames);
          },
          ChoiceList(formatNames)));

  CommandLine result;
  try {
    // An empty value, a folder name among them, is refused there: an empty
    // folder name is no folder (it is not the current folder).
    ParseArguments(app, args);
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
  if (app.count("ROM") > 0) given.rom = rom;
  if (app.count(std::string(BaseOption)) > 0) given.base = base;
  result.options = RunOptionsFrom(std::move(given));
  return result;
}

}  // namespace zt8
