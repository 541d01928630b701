#include "app/patch_command.h"

#include <cstdio>
#include <memory>

#include "app/apply_messages.h"
#include "app/input_file.h"
#include "app/messages.h"
#include "app/output_set.h"
#include "app/parse_arguments.h"
#include "app/patch_messages.h"
#include "app/patch_target.h"
#include "app/rom_messages.h"
#include "report/diff_report.h"
#include "rom/patch_format.h"
#include "rom/rom_compare.h"
#include "rom/rom_image.h"

namespace zt8 {
namespace {

constexpr char Description[] =
    "Turns edited exports (MonsterData.csv, ItemData.csv, MonsterData.json, "
    "ItemData.json) into a patch of BASE, which is only read: a BPS patch "
    "when OUT ends in .bps, an IPS patch when it ends in .ips, else the "
    "patched image in BASE's layout. The patches go from BASE without its "
    "copier header to the target without one.";

constexpr char Footer[] =
    "Exit status: 0 when OUT was written or there was nothing to change; 1 "
    "on any error (nothing is written); 2 for a usage error.";

// A line of a message with its values in place.
template <typename Phrase, typename... Args>
std::string Line(const Phrase& phrase, const Args&... args) {
  return phrase(args...) + "\n";
}

// The extension of a path's last component, in lower case.
std::string LowerExtension(const std::string& path) {
  // Both kinds of slash are looked for, so that a dot in a folder name is not mistaken for an
  // extension: out.d/patch has none, while dir/OUT.BPS gives .bps, dot included.
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return {};
  }
  std::string extension = path.substr(dot);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

}  // namespace

int RunPatchCommand(FileSystem& files, UserInterface& user,
                    const std::vector<std::string>& args) {
  CLI::App app(Description, "zt8dump patch");
  app.footer(Footer);
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool dryRun = false;
  bool force = false;
  std::string out;
  std::string basePath;
  std::vector<std::string> editPaths;
  app.add_flag("--dry-run", dryRun,
               "List the changes that would be written; write nothing");
  app.add_flag("--force", force, "Replace OUT when it exists (never BASE)");
  app.add_option("-o,--output", out,
                 "The file to write: .bps, .ips, or the patched image")
      ->required();
  std::string cleanPath;
  app.add_option("--base", cleanPath,
                 "The clean ROM, when BASE is a patch (BPS, IPS or UPS): the "
                 "edits are of the patched image, and the patch written goes "
                 "from the clean ROM to the edited one")
      ->type_name("ROM");
  app.add_option("BASE", basePath, "The ROM image the edits were exported from")
      ->required();
  app.add_option("EDITS", editPaths, "The edited exports, CSV or JSON")
      ->required();
  if (const std::optional<int> status =
          ParseCommand(app, args, user, "patch", PatchCommandUsage)) {
    return *status;
  }

  // The base, opened as the dump opens it; the edits only read, shared
  // with the programs that have them open.
  Inputs inputs(files, user);
  const bool basePatch =
      Inputs::PatchKindAt(files, basePath) != PatchKind::None;
  if (basePatch != !cleanPath.empty()) {
    user.ShowUsage(
        CommandUsageError(
            "patch",
            basePatch
                ? basePath + ": " + apply_messages::kNeedsBase()
                : "--base: " + basePath + " is no patch (BPS, IPS or UPS)",
            PatchCommandUsage),
        true);
    return 2;
  }
  if (basePatch) inputs.SetBase(cleanPath);
  InputFile base = inputs.Open(basePath, InputUse::Rom);
  if (!base) {
    user.ShowUsage(
        AboutFile(base.refusedPath,
                  base.patch != PatchKind::None
                      ? Inputs::PatchRefusalText(base)
                      : std::string(MessageFor(base.refusal).utf8Text)),
        true);
    return 1;
  }
  const std::uint32_t headerOffset = base.headerOffset;
  const std::uint64_t imageSize = base.size - headerOffset;
  // The copier header, kept in a patched image.
  std::vector<std::uint8_t> copierHeader(headerOffset);
  std::size_t got = 0;
  if (headerOffset != 0 &&
      (!base.file->Seek(0) ||
       !base.file->Read(copierHeader.data(), copierHeader.size(), got) ||
       got != copierHeader.size())) {
    user.ShowUsage(Line(patch_messages::kUnreadable, basePath), true);
    return 1;
  }
  std::vector<EditFile> edits;
  std::string failures;
  for (const std::string& path : editPaths) {
    InputFile input = inputs.Open(path, InputUse::Edits);
    EditFile edit{path, {}};
    if (input.refusal == InputRefusal::IntoOutput) {
      failures += AboutFile(path, messages::kOpenFailed.utf8Text);
      continue;
    }
    if (!input || !Inputs::ReadAll(input, edit.bytes)) {
      failures += Line(patch_messages::kUnreadable, path);
      continue;
    }
    edits.push_back(std::move(edit));
  }
  if (!failures.empty()) {
    user.ShowUsage(failures, true);
    return 1;
  }

  // OUT is never an input, not even with --force, and an existing OUT is
  // replaced only with --force; all of this is known before the base is
  // read.
  OutputSet outputs(files, user, inputs);
  const std::size_t output = outputs.AddPath(out);
  if (!dryRun) {
    if (!PrepareOut(outputs, files, user, out, basePath, force,
                    patch_messages::kSameAsBase(out),
                    patch_messages::kSameAsEdits(out))) {
      return 1;
    }
  }

  // What OUT holds, by its extension.
  const std::string extension = LowerExtension(files.StoredPath(out));
  RomImage baseRom;
  baseRom.Attach(std::move(base.file), headerOffset);
  const PatchTarget target = MakePatchTarget(
      baseRom, imageSize, edits, !dryRun && !basePatch && extension == ".bps");
  if (target.baseError != RomError::None) {
    const Message* message = MessageFor(target.baseError);
    user.ShowUsage(
        AboutFile(basePath,
                  message ? message->utf8Text : messages::kOpenFailed.utf8Text),
        true);
    return 1;
  }
  if (target.readFailed) {
    user.ShowUsage(Line(patch_messages::kUnreadable, basePath), true);
    return 1;
  }
  if (!target.errors.empty()) {
    std::string lines;
    for (const std::string& error : target.errors) lines += error + "\n";
    user.ShowUsage(lines, true);
    return 1;
  }
  if (!target.changed) {
    user.ShowUsage(Line(patch_messages::kNoChange), false);
    return 0;
  }
  const std::string checksumNote =
      target.checksumLeft ? Line(patch_messages::kChecksumLeft) : "";
  // The whole base image and the whole target, for what needs every byte:
  // the dry run's comparison and a patched image.
  std::vector<std::uint8_t> image;
  const auto readWhole = [&] {
    image.resize(static_cast<std::size_t>(imageSize));
    std::size_t read = 0;
    return baseRom.Seek(0) && baseRom.Read(image.data(), image.size(), read) &&
           read == image.size();
  };
  if (dryRun) {
    // The change list in the form of diff's summary, base to target.
    if (!readWhole()) {
      user.ShowUsage(Line(patch_messages::kUnreadable, basePath), true);
      return 1;
    }
    std::vector<std::uint8_t> after = image;
    target.windows.ApplyTo(after);
    RomDiff diff;
    if (CompareImages(image, after, diff) != RomError::None) {
      user.ShowUsage(Line(patch_messages::kInternalError), true);
      return 1;
    }
    // A command's result, as diff prints its summary; with nowhere to
    // print it (a Windows program started without a console), shown as the
    // other lines are.
    const std::string changes = RenderChangeLines(diff) + checksumNote;
    if (!user.PrintText(changes)) user.ShowUsage(changes, false);
    return 0;
  }

  std::vector<std::uint8_t> bytes;
  if ((extension == ".bps" || extension == ".ips") && basePatch) {
    // One patch for the clean ROM, as hacks are shared: from the clean
    // image to the patched one with the edits.
    if (!readWhole()) {
      user.ShowUsage(Line(patch_messages::kUnreadable, basePath), true);
      return 1;
    }
    target.windows.ApplyTo(image);
    const std::span<const std::uint8_t> clean =
        inputs.BaseBytes().subspan(inputs.BaseHeaderOffset());
    std::optional<std::vector<std::uint8_t>> patch =
        extension == ".bps" ? MakeBpsPatch(clean, image)
                            : MakeIpsPatch(clean, image);
    if (!patch) {
      user.ShowUsage(Line(patch_messages::kInternalError), true);
      return 1;
    }
    bytes = std::move(*patch);
  } else if (extension == ".bps" || extension == ".ips") {
    std::optional<std::vector<std::uint8_t>> patch =
        extension == ".bps" ? MakeBpsPatch(target.Change())
                            : MakeIpsPatch(target.Change());
    if (!patch) {
      user.ShowUsage(Line(patch_messages::kInternalError), true);
      return 1;
    }
    bytes = std::move(*patch);
  } else {
    if (!readWhole()) {
      user.ShowUsage(Line(patch_messages::kUnreadable, basePath), true);
      return 1;
    }
    target.windows.ApplyTo(image);
    bytes = std::move(copierHeader);  // kept before the image
    bytes.insert(bytes.end(), image.begin(), image.end());
  }

  if (!outputs.WriteWhole(output, {reinterpret_cast<const char*>(bytes.data()),
                                   bytes.size()})) {
    return 1;
  }
  // What was written, then what to know about it.
  user.ShowUsage(Line(patch_messages::kWritten, out) + checksumNote, false);
  return 0;
}

}  // namespace zt8
