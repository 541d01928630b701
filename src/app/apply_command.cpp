#include "app/apply_command.h"

#include <memory>

#include "app/apply_messages.h"
#include "app/input_file.h"
#include "app/output_set.h"
#include "app/parse_arguments.h"
#include "app/patch_messages.h"
#include "rom/patch_reader.h"
#include "rom/rom_image.h"

namespace zt8 {
namespace {

constexpr char Description[] =
    "Writes BASE with each PATCH applied in order (a hack, then its "
    "add-on): BPS, IPS or UPS, known by their first bytes. A patch applies "
    "to the image without its copier header; BASE's header, if any, is "
    "kept. BPS and UPS patches are checked against BASE's and the result's "
    "CRC-32. BASE and the patches are only read.";

constexpr char Footer[] =
    "Exit status: 0 when OUT was written; 1 when a file could not be read, "
    "a patch does not apply or OUT could not be written (nothing is "
    "written); 2 for a usage error.";

std::string Line(std::string text) { return text + "\n"; }

}  // namespace

int RunApplyCommand(FileSystem& files, UserInterface& user,
                    const std::vector<std::string>& args) {
  CLI::App app(Description, "zt8dump apply");
  app.footer(Footer);
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool force = false;
  std::string out;
  std::string basePath;
  std::vector<std::string> patchPaths;
  app.add_flag("--force", force,
               "Replace OUT when it exists (never BASE nor a PATCH)");
  app.add_option("-o,--output", out, "The patched image to write")->required();
  app.add_option("BASE", basePath, "The ROM image the patches apply to")
      ->required();
  app.add_option("PATCH", patchPaths, "The patches, applied in the order given")
      ->required();
  if (const std::optional<int> status =
          ParseCommand(app, args, user, "apply", ApplyCommandUsage)) {
    return *status;
  }

  // The base, opened as the dump opens a ROM, and the patches, only read.
  Inputs inputs(files, user);
  InputFile base = inputs.Open(basePath, InputUse::Rom);
  if (!base) {
    user.ShowUsage(
        AboutFile(base.refusedPath,
                  base.patch != PatchKind::None
                      ? apply_messages::kBaseIsPatch()
                      : std::string(MessageFor(base.refusal).utf8Text)),
        true);
    return 1;
  }
  const std::uint32_t headerOffset = base.headerOffset;
  std::string baseBytes;
  if (!Inputs::ReadAll(base, baseBytes)) {
    user.ShowUsage(AboutFile(basePath, MessageFor(base.refusal).utf8Text),
                   true);
    return 1;
  }
  const auto* const data =
      reinterpret_cast<const std::uint8_t*>(baseBytes.data());
  std::vector<std::uint8_t> image(data + headerOffset, data + baseBytes.size());
  bool headeredIps = false;
  for (const std::string& path : patchPaths) {
    InputFile input = inputs.Open(path, InputUse::Patch);
    std::string bytes;
    if (!input || !Inputs::ReadAll(input, bytes)) {
      user.ShowUsage(AboutFile(path, Inputs::PatchRefusalText(input)), true);
      return 1;
    }
    const auto* const patch =
        reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::span<const std::uint8_t> patchBytes(patch, bytes.size());
    std::vector<std::uint8_t> next;
    PatchInfo info;
    if (const PatchError error = ApplyPatch(patchBytes, image, next, info);
        error != PatchError::None) {
      user.ShowUsage(AboutFile(path, PatchErrorText(error, info)), true);
      return 1;
    }
    // An IPS patch made for the image with its copier header: said once
    // the image is written.
    headeredIps =
        headeredIps ||
        MadeForHeaderedImage(patchBytes, info, std::span(data, headerOffset),
                             image, next);
    image = std::move(next);
  }
  std::uint32_t resultHeader = 0;
  if (!HeaderOffsetForSize(headerOffset + image.size(), resultHeader)) {
    user.ShowUsage(AboutFile(patchPaths.back(),
                             MessageFor(InputRefusal::WrongSize).utf8Text),
                   true);
    return 1;
  }

  // OUT is never an input, not even with --force; an existing OUT is
  // replaced only with --force.
  OutputSet outputs(files, user, inputs);
  const std::size_t output = outputs.AddPath(out);
  if (!PrepareOut(outputs, files, user, out, basePath, force,
                  patch_messages::kSameAsBase(out),
                  apply_messages::kSameAsPatch(out))) {
    return 1;
  }
  std::vector<std::uint8_t> bytes(data, data + headerOffset);
  bytes.insert(bytes.end(), image.begin(), image.end());
  if (!outputs.WriteWhole(output, {reinterpret_cast<const char*>(bytes.data()),
                                   bytes.size()})) {
    return 1;
  }
  // What was written, then what to know about it.
  user.ShowUsage(Line(patch_messages::kWritten(out)), false);
  if (headeredIps) {
    user.ShowUsage(Line(apply_messages::kHeaderedIps()), false);
  }
  return 0;
}

}  // namespace zt8
