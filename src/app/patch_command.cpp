#include "app/patch_command.h"

#include <cstdio>
#include <memory>

#include "app/messages.h"
#include "app/parse_arguments.h"
#include "app/patch_messages.h"
#include "app/patch_target.h"
#include "app/rom_messages.h"
#include "app/whole_file.h"
#include "report/diff_report.h"
#include "rom/patch_format.h"
#include "rom/rom_compare.h"
#include "rom/rom_image.h"

namespace zt8 {
namespace {

constexpr char UsageLine[] =
    "usage: zt8dump patch [--dry-run] [--force] -o OUT BASE EDITS...\n";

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

std::string FileLine(const std::string& path, std::string_view text) {
  return "zt8dump: " + path + ": " + std::string(text) + "\n";
}

// The extension of a path's last component, in lower case.
std::string LowerExtension(const std::string& path) {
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

// Reads a whole file; false when it cannot be read.
bool ReadAll(File& file, std::uint64_t limit, std::string& bytes) {
  std::uint64_t size = 0;
  if (!file.Size(size) || size > limit) return false;
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  return file.Read(bytes.data(), bytes.size(), got) && got == bytes.size();
}

// An edited file is a table's export: a few hundred kilobytes at most.
constexpr std::uint64_t EditFileLimit = 64 * 1024 * 1024;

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
  app.add_option("BASE", basePath, "The ROM image the edits were exported from")
      ->required();
  app.add_option("EDITS", editPaths, "The edited exports, CSV or JSON")
      ->required();
  if (const std::optional<int> status =
          ParseCommand(app, args, user, "patch", UsageLine)) {
    return *status;
  }

  // The base, opened as the dump opens it.
  std::unique_ptr<File> baseFile = files.OpenExclusive(basePath);
  FileIdentity baseIdentity;
  if (!baseFile ||
      (baseFile->Identity(baseIdentity) && user.KeepOutputOff(baseIdentity))) {
    user.ShowUsage(FileLine(basePath, messages::kOpenFailed.utf8Text), true);
    return 1;
  }
  FileSystem::PathStatus baseStatus;
  if (!baseFile->Identity(baseIdentity)) {
    baseStatus = files.StatusOf(basePath);
  } else {
    baseStatus = {true, true, baseIdentity};
  }

  // OUT is never BASE, and an existing OUT only with --force.
  if (!dryRun) {
    const FileSystem::PathStatus outStatus = files.StatusOf(out);
    if (outStatus.exists &&
        (out == basePath || (outStatus.identified && baseStatus.identified &&
                             outStatus.identity == baseStatus.identity))) {
      user.ShowUsage(Line(patch_messages::kSameAsBase, out.c_str()), true);
      return 1;
    }
    if (outStatus.exists && !force) {
      user.ShowUsage(Line(patch_messages::kOutExists, out.c_str()), true);
      return 1;
    }
    // A read-only file is not replaced, as the dump replaces none.
    if (outStatus.exists && !files.MayReplace(out)) {
      user.ShowUsage(FileLine(out, messages::kNotCreated.utf8Text), true);
      return 1;
    }
  }

  std::string baseBytes;
  std::uint64_t baseSize = 0;
  std::uint32_t headerOffset = 0;
  if (!baseFile->Size(baseSize) ||
      !HeaderOffsetForSize(baseSize, headerOffset)) {
    user.ShowMessage(messages::kWrongSize);
    return 1;
  }
  if (!ReadAll(*baseFile, baseSize, baseBytes)) {
    user.ShowUsage(Line(patch_messages::kUnreadable, basePath), true);
    return 1;
  }
  baseFile.reset();

  std::vector<EditFile> edits;
  std::string failures;
  for (const std::string& path : editPaths) {
    const std::unique_ptr<File> file = files.OpenExclusive(path);
    EditFile edit{path, {}};
    if (!file || !ReadAll(*file, EditFileLimit, edit.bytes)) {
      failures += Line(patch_messages::kUnreadable, path.c_str());
      continue;
    }
    edits.push_back(std::move(edit));
  }
  if (!failures.empty()) {
    user.ShowUsage(failures, true);
    return 1;
  }

  const auto* const baseData =
      reinterpret_cast<const std::uint8_t*>(baseBytes.data());
  const PatchTarget target =
      MakePatchTarget({baseData, baseBytes.size()}, edits);
  if (target.baseError != RomError::None) {
    if (const Message* message = MessageFor(target.baseError)) {
      user.ShowMessage(*message);
    }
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
  const std::span<const std::uint8_t> baseImage(
      baseData + headerOffset, baseBytes.size() - headerOffset);
  if (dryRun) {
    // The change list in the form of diff's summary, base to target.
    DecodedImage before;
    DecodedImage after;
    if (DecodeImage(baseImage, 0, before) != RomError::None ||
        DecodeImage(target.image, 0, after) != RomError::None) {
      user.ShowUsage(Line(patch_messages::kInternalError), true);
      return 1;
    }
    // A command's result, as diff prints its summary; with nowhere to
    // print it (a Windows program started without a console), shown as the
    // other lines are.
    const std::string changes =
        RenderChangeLines(CompareImages(before, after)) + checksumNote;
    if (!user.PrintText(changes)) user.ShowUsage(changes, false);
    return 0;
  }

  // What OUT holds, by its extension.
  std::vector<std::uint8_t> bytes;
  const std::string extension = LowerExtension(files.StoredPath(out));
  if (extension == ".bps") {
    bytes = MakeBpsPatch(baseImage, target.image);
  } else if (extension == ".ips") {
    std::optional<std::vector<std::uint8_t>> ips =
        MakeIpsPatch(baseImage, target.image);
    if (!ips) {
      user.ShowUsage(Line(patch_messages::kInternalError), true);
      return 1;
    }
    bytes = std::move(*ips);
  } else {
    bytes.assign(baseData, baseData + headerOffset);  // the copier header
    bytes.insert(bytes.end(), target.image.begin(), target.image.end());
  }

  const WholeFileOutcome outcome = WriteWholeFile(
      files, out, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (outcome != WholeFileOutcome::Written) {
    user.ShowUsage(FileLine(out, outcome == WholeFileOutcome::WriteFailed
                                     ? messages::kWriteFailed.utf8Text
                                     : messages::kNotCreated.utf8Text),
                   true);
    return 1;
  }
  user.ShowUsage(checksumNote + Line(patch_messages::kWritten, out.c_str()),
                 false);
  return 0;
}

}  // namespace zt8
