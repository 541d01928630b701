#include "app/diff_command.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/apply_messages.h"
#include "app/info_command.h"
#include "app/info_notes.h"
#include "app/input_file.h"
#include "app/messages.h"
#include "app/output_set.h"
#include "app/parse_arguments.h"
#include "app/rom_messages.h"
#include "report/diff_report.h"
#include "rom/hash/parallel_digests.h"
#include "rom/rom_compare.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"

namespace zt8 {
namespace {

constexpr char Description[] =
    "Compares two ROM images record by record: every stored field and the "
    "name of each monster and item, then each changed string whose change "
    "no record's name shows, then the bytes outside the record tables, the "
    "string "
    "table and the checksum, and the sizes. Both must "
    "be images the dump accepts (any layout; a copier header is left out). "
    "Without --format a summary is printed; it reads the images only.";

constexpr char Footer[] =
    "Exit status: 0 when nothing is listed; 1 when anything is listed; 2 for "
    "a usage error, a file the dump would refuse, or a file that could not "
    "be written.";

constexpr char AllFiles[] = "all";

// The files --format can ask for, by name, in the order "all" writes them.
struct DiffOutput {
  std::string_view format;
  const char* name;
  std::string (*render)(const DiffFiles& files, const RomDiff& diff);
};
constexpr std::array<DiffOutput, 3> DiffOutputs{{
    {"json", DiffJsonName, RenderDiffJson},
    {"csv", DiffCsvName,
     [](const DiffFiles&, const RomDiff& diff) { return RenderDiffCsv(diff); }},
    {"html", DiffHtmlName, RenderDiffHtml},
}};

// The line that says why the file at `path` could not be opened.
std::string RefusalLine(const std::string& path, InputRefusal refusal) {
  return AboutFile(path, refusal == InputRefusal::NotRead
                             ? info_notes::kReadFailed
                             : MessageFor(refusal).utf8Text);
}

// The line that says why the file at `path` could not be compared.
std::string LoadError(const std::string& path, RomError error) {
  const Message* message =
      error == RomError::None ? nullptr : MessageFor(error);
  return AboutFile(path, message ? message->utf8Text
                                 : std::string_view(info_notes::kReadFailed));
}

}  // namespace

int RunDiffCommand(FileSystem& files, UserInterface& user,
                   const std::vector<std::string>& args) {
  CLI::App app(Description, "zt8dump diff");
  app.footer(Footer);
  app.set_help_flag("-h,--help", "Print this help and exit");
  std::vector<std::string> formats;
  std::string outputDir;
  std::string oldPath, newPath;
  std::vector<std::string> choices;
  for (const DiffOutput& output : DiffOutputs) {
    choices.emplace_back(output.format);
  }
  choices.emplace_back(AllFiles);
  app.add_option("--format", formats,
                 "Write files instead of the summary: json (ZT8Diff.json), "
                 "csv (ZT8Diff.csv), html (ZT8Diff.html) or all; "
                 "comma-separated or repeated")
      ->type_name("LIST")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::IsMember(choices));
  app.add_option("-o,--output-dir", outputDir,
                 "The folder the files are written into (default: the "
                 "current folder); it must exist and be writable")
      ->type_name("DIR");
  std::string basePath;
  app.add_option("--base", basePath,
                 "The ROM a patch given as OLD or NEW is applied to (BPS, IPS "
                 "or UPS, in memory); a patch given as NEW without it is "
                 "applied to OLD")
      ->type_name("ROM");
  app.add_option("OLD", oldPath, "The original image")->required();
  app.add_option("NEW", newPath,
                 "The changed image; after -- either may begin with a dash")
      ->required();
  if (const std::optional<int> status =
          ParseCommand(app, args, user, "diff", DiffCommandUsage)) {
    return *status;
  }
  if (!formats.empty() && !outputDir.empty() &&
      !files.IsWritableFolder(outputDir)) {
    user.ShowUsage(CommandUsageError("diff",
                                     "--output-dir: " + outputDir +
                                         ": not a folder that can be written",
                                     DiffCommandUsage),
                   true);
    return 2;
  }

  const auto wanted = [&](std::string_view format) {
    for (const std::string& name : formats) {
      if (name == format || name == AllFiles) return true;
    }
    return false;
  };
  // Only the digests that what is written shows: the summary and the page
  // give each image's SHA-1, the JSON all four.
  unsigned digests = 0;
  if (formats.empty() || wanted("html")) digests |= hash::Sha1Digest;
  if (wanted("json")) digests |= hash::AllDigests;

  // The two files are read side by side, a piece of each in turn, and
  // neither is held whole. What is wrong with the old image is told before
  // anything about the new one, as when the old one is read first: the new
  // one's open and size are only noted until the old one has been read and
  // decoded. Two names of one file are read once, for both (the file
  // cannot be opened twice at once).
  const std::array<const std::string*, 2> paths{&oldPath, &newPath};
  std::array<RomInfo, 2> infos;
  for (std::size_t i = 0; i < 2; ++i) {
    infos[i].file = *paths[i];
  }
  const FileSystem::PathStatus oldStatus = files.StatusOf(oldPath);
  const FileSystem::PathStatus newStatus = files.StatusOf(newPath);
  const bool same = oldStatus.identified && newStatus.identified &&
                    oldStatus.identity == newStatus.identity;
  // A patch stands for the image of --base with it applied; a patch as NEW
  // alone is what a hack changes in OLD.
  Inputs inputs(files, user);
  const bool oldPatch = Inputs::PatchKindAt(files, oldPath) != PatchKind::None;
  const bool newPatch = Inputs::PatchKindAt(files, newPath) != PatchKind::None;
  if (!basePath.empty()) {
    if (!oldPatch && !newPatch) {
      user.ShowUsage(
          CommandUsageError("diff",
                            "--base: neither OLD nor NEW is a patch (BPS, IPS "
                            "or UPS)",
                            DiffCommandUsage),
          true);
      return 2;
    }
    inputs.SetBase(basePath);
  } else if (oldPatch) {
    user.ShowUsage(
        CommandUsageError("diff", oldPath + ": " + apply_messages::kNeedsBase(),
                          DiffCommandUsage),
        true);
    return 2;
  } else if (newPatch) {
    inputs.SetBase(oldPath);
  }
  // What a refused file is told by: a patch's own line, or the dump's.
  const auto refusalLine = [](const InputFile& input) {
    return input.patch != PatchKind::None
               ? AboutFile(input.refusedPath, Inputs::PatchRefusalText(input))
               : RefusalLine(input.refusedPath, input.refusal);
  };
  // A patch is applied as it is opened, reading its base whole, before the
  // base itself may be held open as the other image.
  ImagePair images(digests);
  RomError failure = RomError::None;
  InputFile newFile;
  if (newPatch && !same) newFile = inputs.Open(newPath, InputUse::Rom);
  InputFile oldFile = inputs.Open(oldPath, InputUse::Rom);
  if (!oldFile) {
    user.ShowUsage(refusalLine(oldFile), true);
    return 2;
  }
  infos[0].size = oldFile.size;
  if (!images.Attach(0, *oldFile.file, infos[0].size, failure)) {
    user.ShowUsage(LoadError(oldPath, failure), true);
    return 2;
  }
  std::string newError;  // what is wrong with the new file before it is read
  if (same) {
    infos[1].size = infos[0].size;
    images.AttachSame();
  } else {
    if (!newPatch) newFile = inputs.Open(newPath, InputUse::Rom);
    if (!newFile) {
      newError = refusalLine(newFile);
    } else {
      infos[1].size = newFile.size;
      if (!images.Attach(1, *newFile.file, infos[1].size, failure)) {
        newError = LoadError(newPath, failure);
        newFile.file.reset();
      }
    }
  }
  images.Read();
  for (std::size_t i = 0; i < 2; ++i) {
    if (i == 1 && !newError.empty()) {
      user.ShowUsage(newError, true);
      return 2;
    }
    if (!images.Outcome(i, failure)) {
      user.ShowUsage(LoadError(*paths[i], failure), true);
      return 2;
    }
    infos[i].layout = LayoutForSize(infos[i].size);
    infos[i].romDigests = images.RomDigests(i);
  }
  const RomDiff diff = images.Compare();
  const DiffFiles compared{infos[0], infos[1]};

  // The files are written as one set, each checked before any is
  // replaced; with no summary asked for and nowhere to print it (a Windows
  // program started without a console), the page and the totals instead.
  OutputSet outputs(files, user, inputs);
  std::vector<const DiffOutput*> written;
  std::string summary;
  if (formats.empty()) {
    summary = RenderDiffText(compared, diff);
    if (!user.PrintText(summary)) written.push_back(&DiffOutputs.back());
  } else {
    for (const DiffOutput& output : DiffOutputs) {
      if (wanted(output.format)) written.push_back(&output);
    }
  }
  if (!written.empty()) {
    for (const DiffOutput* output : written) {
      outputs.Add(outputDir, output->name, output->name);
    }
    if (const OutputSet::Check check = outputs.Prepare();
        check.problem != OutputSet::Problem::None) {
      outputs.Refuse(check);
      return 2;
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (!outputs.WriteWhole(i, written[i]->render(compared, diff))) {
        return 2;
      }
    }
    if (formats.empty()) {
      // The page's full path, so that the box says where it went.
      user.ShowUsage(RenderDiffTotals(compared, diff) +
                         files.AbsolutePath(outputs.PathOf(0)) + "\n",
                     false);
    }
  }
  return diff.Empty() ? 0 : 1;
}

}  // namespace zt8
