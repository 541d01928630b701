// The one way every command opens a file it reads: a ROM to dump, patch or
// compare, a ROM only looked at, an edited export. Where a ROM is read, a
// patch (BPS, IPS, UPS, known by its first bytes) may stand in its place:
// it stands for the image of the base ROM (--base) with the patch applied,
// in memory. Each is refused when one
// of the places the program writes its messages to is that file (standard
// output or error redirected into it), so that no command can write into
// what it reads; and every file opened is remembered, so that the outputs
// of the run are never one of them (app/output_set.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"
#include "io/message.h"
#include "io/user_interface.h"
#include "rom/patch_reader.h"
#include "rom/patched_image.h"

namespace zt8 {

// What a file is to the command that reads it.
enum class InputUse {
  // A ROM image the command works from, opened as the dump opens it: the
  // user's own file (one they may write), held against other programs while
  // it is read, of a size the dump accepts.
  Rom,
  // A ROM image only looked at: any file, read-only or of any size.
  Look,
  // An edited export: only read, shared with every other reader and writer
  // (a spreadsheet that has it open), of any size up to EditFileLimit.
  Edits,
  // A patch to apply: only read and shared as an export, known by its first
  // bytes, of any size up to PatchFileLimit.
  Patch,
};

// An edited export is a table's export: a few hundred kilobytes at most.
inline constexpr std::uint64_t EditFileLimit = 64 * 1024 * 1024;

// Why a file could not be opened for its use.
enum class InputRefusal {
  None,
  NotOpened,     // missing, not a regular file, not the user's, in use
  IntoOutput,    // a message stream of the program writes into it
  WrongSize,     // a ROM of a size the dump refuses; an edits file too large
  NotRead,       // its size could not be found, or it could not be read
  NeedsBase,     // a patch, and no base ROM was given to apply it to
  BaseIsPatch,   // the base given is itself a patch
  PatchRefused,  // the patch does not apply to the base (patchError)
  NotAPatch,     // a file to apply that is no patch
};

// A patch file is a few megabytes at most; a larger one is not read.
inline constexpr std::uint64_t PatchFileLimit = 64 * 1024 * 1024;

// The dump's message for a refusal: the open failure or the size's.
const Message& MessageFor(InputRefusal refusal);

struct InputFile {
  std::unique_ptr<File> file;
  std::uint64_t size = 0;
  std::uint32_t headerOffset = 0;  // a ROM's copier header: 0 or 512
  InputRefusal refusal = InputRefusal::None;
  // The file the refusal is about: the path opened, or the base ROM a patch
  // was to be applied to.
  std::string refusedPath;

  // When the file is a patch: what it says of itself, and what applying it
  // met. Applied, `file` is the patched image (the base's copier header
  // kept) and `size` its size.
  PatchKind patch = PatchKind::None;
  PatchInfo patchInfo;
  PatchError patchError = PatchError::None;
  // An IPS patch that seems made for the image with its copier header.
  bool headeredIps = false;

  explicit operator bool() const { return file != nullptr; }
};

// The inputs of one run.
class Inputs {
 public:
  Inputs(FileSystem& files, UserInterface& user) : files_(files), user_(user) {}

  // The ROM a patch given in a ROM's place is applied to (--base).
  void SetBase(std::string path) { basePath_ = std::move(path); }
  bool HasBase() const { return !basePath_.empty(); }
  // The base file's bytes, its copier header among them, once a patch has
  // been applied to it (it is read once for every patch of the run); empty
  // before.
  std::span<const std::uint8_t> BaseBytes() const { return baseBytes_; }
  std::uint32_t BaseHeaderOffset() const { return baseHeaderOffset_; }

  // From now on a BPS patch opened in a ROM's place is read where its
  // bytes lie (the base file and the patch) rather than applied whole, and
  // the checks that need every byte (the base's CRC32 and the image's) run
  // meanwhile: until FinishPatchChecks has said so, the file Open gave for
  // it may be an image those checks refuse. For the dump, which reads a
  // small part of the image.
  void ServePatchesLazily() { lazy_ = true; }

  // Waits for the checks of the patch read lazily, if there is one: an
  // InputFile without a file, whose refusal is None when the image is the
  // patch's target, and else says why as Open would have.
  InputFile FinishPatchChecks();
  // The same, for the run's outputs: true when there are no checks or they
  // pass; else false, the refusal shown (once; false after it).
  bool AwaitPatchChecks();
  // Shows why the patch `input` could not be applied, naming its file.
  void ShowPatchRefusal(const InputFile& input);

  // Opens `path` for `use`. On failure the file is null and `refusal` says
  // why; nothing has been shown.
  InputFile Open(const std::string& path, InputUse use);

  // Whether the file at `path` is a patch, by its first bytes (nothing is
  // kept open); None when it is not, cannot be read, or has a size a ROM
  // has (such a file is taken for a ROM unless a base is given).
  static PatchKind PatchKindAt(FileSystem& files, const std::string& path);

  // The text that tells why `input` was refused for a patch (NeedsBase,
  // BaseIsPatch, PatchRefused, NotAPatch), after "zt8dump: PATH: ".
  static std::string PatchRefusalText(const InputFile& input);

  // Reads the whole of an opened file into `bytes` (its file is then
  // closed); false (NotRead) when it could not be read to its end.
  static bool ReadAll(InputFile& input, std::string& bytes);

  // True when `status` is the file of an input opened so far, or `path` is
  // the path one was opened by.
  bool IsInput(const std::string& path,
               const FileSystem::PathStatus& status) const;

 private:
  struct Opened {
    std::string path;
    bool identified = false;
    FileIdentity identity;
  };

  // Open, for an input or for the base of a patch: the base is opened as
  // the dump opens a ROM, and a patch found there is refused rather than
  // applied (no patch of a patch).
  enum class Opening { Input, Base };
  InputFile OpenFile(const std::string& path, InputUse use, Opening opening);
  // The rest of Open for a file that is a patch.
  void OpenPatch(InputFile& input, std::unique_ptr<File> file);

  FileSystem& files_;
  UserInterface& user_;
  std::vector<Opened> opened_;
  std::string basePath_;
  std::vector<std::uint8_t> baseBytes_;
  std::uint32_t baseHeaderOffset_ = 0;
  bool baseRead_ = false;
  bool lazy_ = false;
  // The checks of the patch read lazily, and what Open said of it.
  std::unique_ptr<PatchedImageCheck> check_;
  InputFile checked_;
  bool checksRefused_ = false;
};

// Whether an IPS patch seems made for the image with its copier header:
// applied to `image` (without the header `header`) it made `target`, whose
// internal checksum is not valid, and applied with the header in front it
// makes an image whose checksum is. Always false for BPS and UPS, which
// check their source, and for an image without a copier header.
bool MadeForHeaderedImage(std::span<const std::uint8_t> patch,
                          const PatchInfo& info,
                          std::span<const std::uint8_t> header,
                          std::span<const std::uint8_t> image,
                          std::span<const std::uint8_t> target);

// The text that tells why a patch did not apply, after "zt8dump: PATCH: ".
std::string PatchErrorText(PatchError error, const PatchInfo& info);

// The line that tells the user about a file: "zt8dump: PATH: TEXT" and a
// line feed. Every command's line about an input or an output is made here.
std::string AboutFile(std::string_view path, std::string_view text);

}  // namespace zt8
