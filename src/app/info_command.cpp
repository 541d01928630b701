#include "app/info_command.h"

#include <memory>

#include "app/apply_messages.h"
#include "app/info_notes.h"
#include "app/input_file.h"
#include "app/messages.h"
#include "app/parse_arguments.h"
#include "app/rom_messages.h"
#include "report/info_report.h"
#include "report/utf8.h"
#include "rom/rom_survey.h"

namespace zt8 {
namespace {

constexpr char Description[] =
    "Says what each ROM file is: its size and layout, the CRC-32, MD5, "
    "SHA-1 and SHA-256 of the whole file and of the image without its "
    "copier header, the cartridge's internal header and checksum, how far "
    "the string table reaches, and what a dump of it would do. It reads the "
    "files only, whatever their size, and writes nothing.";

constexpr char Footer[] =
    "Exit status: 0 when every file was read; 1 when one could not be read "
    "(its line on standard error says why); 2 for a usage error.";

}  // namespace

DumpOutcome DumpOutcomeFor(RomError error) {
  // No error returns a default DumpOutcome.
  if (error == RomError::None) return {};
  DumpOutcome outcome;
  outcome.ok = false;
  // An error without a message still gives ok as false, with caption and text left as they were.
  if (const Message* message = MessageFor(error)) {
    outcome.caption = message->utf8Caption;
    outcome.text = message->utf8Text;
  }
  return outcome;
}

PatchFacts FactsOf(const PatchInfo& patch, PatchError error) {
  PatchFacts facts;
  facts.format = patch.kind == PatchKind::Bps   ? "bps"
                 : patch.kind == PatchKind::Ips ? "ips"
                                                : "ups";
  facts.size = patch.size;
  facts.damaged = error == PatchError::Damaged;
  facts.sourceSize = patch.sourceSize;
  facts.targetSize = patch.targetSize;
  facts.sourceCrc32 = patch.sourceCrc;
  facts.targetCrc32 = patch.targetCrc;
  facts.patchCrc32Valid = patch.patchCrcValid;
  facts.metadata = ValidUtf8(patch.metadata);
  facts.records = patch.records;
  facts.truncates = patch.truncates;
  return facts;
}

DumpOutcome DumpOutcomeFor(InputRefusal refusal) {
  if (refusal == InputRefusal::None) return {};
  const Message& message = MessageFor(refusal);
  return {false, message.utf8Caption, message.utf8Text};
}

std::vector<std::string_view> NotesFor(const RomInfo& info) {
  std::vector<std::string_view> notes;
  if (!info.accepted) notes.push_back(info_notes::kSizeRefused);
  // The header is tested for presence first, since its checksum flag can only be read when there
  // is one. At most one of these two notes is added.
  if (!info.header) {
    notes.push_back(info_notes::kNoHeader);
  } else if (!info.header->checksumValid) {
    notes.push_back(info_notes::kChecksumMismatch);
  }
  if (info.copierHeader) notes.push_back(info_notes::kCopierHeader);
  return notes;
}

int RunInfoCommand(FileSystem& files, UserInterface& user,
                   const std::vector<std::string>& args) {
  CLI::App app(Description, "zt8dump info");
  app.footer(Footer);
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool json = false;
  std::vector<std::string> roms;
  app.add_flag("--json", json, "Print JSON instead of key: value lines");
  std::string basePath;
  app.add_option("--base", basePath,
                 "The ROM each patch given (BPS, IPS or UPS) is applied to: "
                 "whether it applies, and what the patched image is")
      ->type_name("ROM");
  app.add_option("ROM", roms,
                 "The ROM images (any name); after -- they may begin with a "
                 "dash")
      ->required();
  if (const std::optional<int> status =
          ParseCommand(app, args, user, "info", InfoCommandUsage)) {
    return *status;
  }

  Inputs inputs(files, user);
  if (!basePath.empty()) inputs.SetBase(basePath);
  std::vector<RomInfo> infos;
  std::string failures;
  for (const std::string& path : roms) {
    // What a dump of the file would do is told by the dump's own opener
    // first; a file it refuses (one its user may not write, of another
    // size) is still looked at, opened to be read only.
    InputFile input = inputs.Open(path, InputUse::Rom);
    const InputRefusal refusal = input.refusal;
    if (refusal == InputRefusal::IntoOutput) {
      failures += AboutFile(input.refusedPath, messages::kOpenFailed.utf8Text);
      continue;
    }
    RomInfo info;
    if (input.patch != PatchKind::None) {
      // A patch is described; with a base, whether it applies, and the
      // patched image as any image.
      info.patch = FactsOf(input.patchInfo, input.patchError);
      if (refusal == InputRefusal::NeedsBase) {
        info.file = path;
        info.imageKnown = false;
        infos.push_back(std::move(info));
        continue;
      }
      if (input.refusedPath != path) {  // the base could not be read
        failures +=
            AboutFile(input.refusedPath, Inputs::PatchRefusalText(input));
        continue;
      }
      info.applies = static_cast<bool>(input);
      if (!input) {
        info.file = path;
        info.imageKnown = false;
        infos.push_back(std::move(info));
        continue;
      }
    } else if (!input) {
      input = inputs.Open(path, InputUse::Look);
    }
    RomError dump = RomError::None;
    if (!input) {
      failures += AboutFile(path, MessageFor(input.refusal).utf8Text);
      continue;
    }
    if (!SurveyRom(*input.file, info, dump)) {
      failures += AboutFile(path, info_notes::kReadFailed);
      continue;
    }
    info.file = path;
    info.dump = refusal == InputRefusal::None || info.patch
                    ? DumpOutcomeFor(dump)
                    : DumpOutcomeFor(refusal);
    info.notes = NotesFor(info);
    if (input.headeredIps) {
      info.notes.push_back(apply_messages::kHeaderedIps.text);
    }
    infos.push_back(std::move(info));
  }

  // With several files the JSON is always an array, also of fewer objects
  // than files; one file that could not be read leaves no report at all.
  const bool several = roms.size() > 1;
  if (!infos.empty() || (json && several)) {
    user.ShowUsage(
        json ? RenderInfoJson(infos, several) : RenderInfoText(infos), false);
  }
  if (!failures.empty()) {
    user.ShowUsage(failures, true);
    return 1;
  }
  return 0;
}

}  // namespace zt8
