#include "app/input_file.h"

#include <array>

#include "app/apply_messages.h"
#include "app/messages.h"
#include "report/info_report.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"
#include "rom/span_file.h"

namespace zt8 {

const Message& MessageFor(InputRefusal refusal) {
  return refusal == InputRefusal::WrongSize ? messages::kWrongSize
                                            : messages::kOpenFailed;
}

namespace {

// The kind of patch an open file is, by its first bytes; it is read again
// from its start after.
PatchKind KindOf(File& file) {
  std::array<std::uint8_t, 8> first{};
  std::size_t got = 0;
  const bool read = file.Seek(0) && file.Read(first.data(), first.size(), got);
  const PatchKind kind =
      read ? PatchKindOf(std::span(first).first(got)) : PatchKind::None;
  return file.Seek(0) ? kind : PatchKind::None;
}

// Whether the image's internal checksum is valid.
bool ChecksumValid(std::span<const std::uint8_t> image) {
  const std::optional<CartridgeHeader> header =
      FindCartridgeHeader(image, image.size(), ImageChecksum(image));
  return header && header->checksumValid;
}

}  // namespace

InputFile Inputs::Open(const std::string& path, InputUse use) {
  return OpenFile(path, use, Opening::Input);
}

InputFile Inputs::OpenFile(const std::string& path, InputUse use,
                           Opening opening) {
  const bool base = opening == Opening::Base;
  InputFile input;
  input.refusedPath = path;
  std::unique_ptr<File> file = use == InputUse::Rom
                                   ? files_.OpenExclusive(path)
                                   : files_.OpenForReading(path);
  // A patch is only read: one its user may not write is taken too.
  if (!file && use == InputUse::Rom) {
    file = files_.OpenForReading(path);
    if (file && KindOf(*file) == PatchKind::None) file.reset();
  }
  if (!file) {
    input.refusal = InputRefusal::NotOpened;
    return input;
  }
  Opened opened{path, false, {}};
  opened.identified = file->Identity(opened.identity);
  if (!opened.identified) {
    const FileSystem::PathStatus status = files_.StatusOf(path);
    opened.identified = status.identified;
    opened.identity = status.identity;
  }
  // Messages written into the file (`zt8dump info rom.smc >>rom.smc`) would
  // change it: it is refused before anything is read, and every later
  // message goes elsewhere if there is anywhere else.
  if (opened.identified && user_.KeepOutputOff(opened.identity)) {
    input.refusal = InputRefusal::IntoOutput;
    return input;
  }
  opened_.push_back(std::move(opened));
  if (!file->Size(input.size)) {
    input.refusal = InputRefusal::NotRead;
    return input;
  }
  if (use == InputUse::Patch) {
    input.patch = KindOf(*file);
    if (input.patch == PatchKind::None) {
      input.refusal = InputRefusal::NotAPatch;
    } else if (input.size > PatchFileLimit) {
      input.refusal = InputRefusal::PatchRefused;
      input.patchError = PatchError::TooLarge;
    } else {
      input.file = std::move(file);
    }
    return input;
  }
  // A file of a size a ROM has is a ROM unless a base was given for a patch:
  // a ROM is then read exactly as it always was, its first bytes unsniffed.
  std::uint32_t romHeader = 0;
  const bool romSized = HeaderOffsetForSize(input.size, romHeader);
  if (use != InputUse::Edits && (!romSized || HasBase() || base)) {
    if (const PatchKind kind = KindOf(*file); kind != PatchKind::None) {
      input.patch = kind;
      if (base) {
        input.refusal = InputRefusal::BaseIsPatch;  // no patch of a patch
      } else {
        OpenPatch(input, std::move(file));
      }
      return input;
    }
  }
  if (use == InputUse::Rom &&
      !HeaderOffsetForSize(input.size, input.headerOffset)) {
    input.refusal = InputRefusal::WrongSize;
    return input;
  }
  if (use == InputUse::Edits && input.size > EditFileLimit) {
    input.refusal = InputRefusal::NotRead;
    return input;
  }
  input.file = std::move(file);
  return input;
}

void Inputs::OpenPatch(InputFile& input, std::unique_ptr<File> file) {
  std::vector<std::uint8_t> patch;
  std::size_t got = 0;
  if (input.size > PatchFileLimit) {
    input.refusal = InputRefusal::PatchRefused;
    input.patchError = PatchError::TooLarge;
    return;
  }
  patch.resize(static_cast<std::size_t>(input.size));
  if (!file->Read(patch.data(), patch.size(), got) || got != patch.size()) {
    input.refusal = InputRefusal::NotRead;
    return;
  }
  file.reset();
  input.patchError = ReadPatchInfo(patch, input.patchInfo);
  if (basePath_.empty()) {
    input.refusal = InputRefusal::NeedsBase;
    return;
  }
  // The base, opened as the dump opens a ROM, read whole once.
  if (!baseRead_) {
    InputFile base = OpenFile(basePath_, InputUse::Rom, Opening::Base);
    if (base.patch != PatchKind::None) {
      input.refusal = InputRefusal::BaseIsPatch;
      input.refusedPath = basePath_;
      return;
    }
    // A BPS patch read lazily; one whose image would have a size the dump
    // refuses is applied whole, so that its checks come before that.
    std::uint32_t imageHeader = 0;
    if (base && lazy_ && !check_ && input.patch == PatchKind::Bps &&
        input.patchError == PatchError::None &&
        HeaderOffsetForSize(base.headerOffset + input.patchInfo.targetSize,
                            imageHeader)) {
      PatchedImage image;
      if (OpenPatchedImage(patch, base.file, base.headerOffset, base.size,
                           input.patchInfo, image) == PatchError::None &&
          image.image) {
        input.size = base.headerOffset + input.patchInfo.targetSize;
        input.headerOffset = imageHeader;
        input.file = std::move(image.image);
        check_ = std::move(image.check);
        checked_.patch = input.patch;
        checked_.refusedPath = input.refusedPath;
        return;
      }
    }
    if (base) {
      baseBytes_.resize(static_cast<std::size_t>(base.size));
      std::size_t read = 0;
      if (!base.file->Read(baseBytes_.data(), baseBytes_.size(), read) ||
          read != baseBytes_.size()) {
        base.refusal = InputRefusal::NotRead;
      }
      base.file.reset();
    }
    if (base.refusal != InputRefusal::None) {
      baseBytes_.clear();
      input.refusal = base.refusal;
      input.refusedPath = basePath_;
      return;
    }
    baseHeaderOffset_ = base.headerOffset;
    baseRead_ = true;
  }
  const std::uint8_t* const data = baseBytes_.data();
  const std::uint32_t headerOffset = baseHeaderOffset_;
  const std::span<const std::uint8_t> baseImage =
      std::span(baseBytes_).subspan(headerOffset);
  // The patch goes to the image without its copier header, which the
  // patched image keeps.
  std::vector<std::uint8_t> result(data, data + headerOffset);
  std::vector<std::uint8_t> target;
  input.patchError = ApplyPatch(patch, baseImage, target, input.patchInfo);
  if (input.patchError != PatchError::None) {
    input.refusal = InputRefusal::PatchRefused;
    return;
  }
  input.headeredIps = MadeForHeaderedImage(
      patch, input.patchInfo, std::span(baseBytes_).first(headerOffset),
      baseImage, target);
  input.size = result.size() + target.size();
  if (!HeaderOffsetForSize(input.size, input.headerOffset)) {
    input.refusal = InputRefusal::WrongSize;
    return;
  }
  input.file =
      std::make_unique<OwnedBytesFile>(std::move(result), std::move(target));
}

InputFile Inputs::FinishPatchChecks() {
  InputFile result;
  if (!check_) return result;
  bool read = true;
  PatchInfo info;
  const PatchError error = check_->Wait(info, read);
  check_.reset();
  result.patch = checked_.patch;
  result.patchInfo = info;
  result.refusedPath = checked_.refusedPath;
  if (!read) {
    result.refusal = InputRefusal::NotRead;
    result.refusedPath = basePath_;
  } else if (error != PatchError::None) {
    result.refusal = InputRefusal::PatchRefused;
    result.patchError = error;
  }
  return result;
}

bool Inputs::AwaitPatchChecks() {
  if (checksRefused_) return false;
  const InputFile checked = FinishPatchChecks();
  if (checked.refusal == InputRefusal::None) return true;
  checksRefused_ = true;
  ShowPatchRefusal(checked);
  return false;
}

void Inputs::ShowPatchRefusal(const InputFile& input) {
  user_.ShowUsage(AboutFile(input.refusedPath, PatchRefusalText(input)), true);
}

PatchKind Inputs::PatchKindAt(FileSystem& files, const std::string& path) {
  const std::unique_ptr<File> file = files.OpenForReading(path);
  std::uint64_t size = 0;
  std::uint32_t header = 0;
  if (!file || !file->Size(size) || HeaderOffsetForSize(size, header)) {
    return PatchKind::None;  // a file of a ROM's size is a ROM
  }
  return KindOf(*file);
}

std::string Inputs::PatchRefusalText(const InputFile& input) {
  switch (input.refusal) {
    case InputRefusal::NeedsBase:
      return apply_messages::kNeedsBase();
    case InputRefusal::BaseIsPatch:
      return apply_messages::kBaseIsPatch();
    case InputRefusal::NotAPatch:
      return apply_messages::kNotAPatch();
    case InputRefusal::PatchRefused:
      return PatchErrorText(input.patchError, input.patchInfo);
    default:
      return std::string(MessageFor(input.refusal).utf8Text);
  }
}

bool MadeForHeaderedImage(std::span<const std::uint8_t> patch,
                          const PatchInfo& info,
                          std::span<const std::uint8_t> header,
                          std::span<const std::uint8_t> image,
                          std::span<const std::uint8_t> target) {
  // An IPS patch counts its offsets as it likes: one made for the file with
  // its copier header leaves the checksum wrong read without it.
  if (info.kind != PatchKind::Ips || header.empty() || ChecksumValid(target)) {
    return false;
  }
  std::vector<std::uint8_t> headered(header.begin(), header.end());
  headered.insert(headered.end(), image.begin(), image.end());
  std::vector<std::uint8_t> tried;
  PatchInfo ignored;
  return ApplyPatch(patch, headered, tried, ignored) == PatchError::None &&
         tried.size() > header.size() &&
         ChecksumValid(std::span(tried).subspan(header.size()));
}

std::string PatchErrorText(PatchError error, const PatchInfo& info) {
  switch (error) {
    case PatchError::PatchCrc:
      return apply_messages::kPatchCrc();
    case PatchError::WrongSource:
      return apply_messages::kWrongSource(Crc32Hex(info.sourceCrc),
                                          Crc32Hex(info.baseCrc));
    case PatchError::AlreadyApplied:
      return apply_messages::kAlreadyApplied();
    case PatchError::TargetCrc:
      return apply_messages::kWrongTarget(Crc32Hex(info.targetCrc),
                                          Crc32Hex(info.resultCrc));
    case PatchError::TooLarge:
      return apply_messages::kTooLarge();
    case PatchError::None:
    case PatchError::Damaged:
      break;
  }
  return apply_messages::kDamaged();
}

bool Inputs::ReadAll(InputFile& input, std::string& bytes) {
  bytes.resize(static_cast<std::size_t>(input.size));
  std::size_t got = 0;
  const bool read =
      input.file->Read(bytes.data(), bytes.size(), got) && got == bytes.size();
  input.file.reset();
  if (!read) input.refusal = InputRefusal::NotRead;
  return read;
}

bool Inputs::IsInput(const std::string& path,
                     const FileSystem::PathStatus& status) const {
  for (const Opened& opened : opened_) {
    if (opened.path == path) return true;
    if (status.identified && opened.identified &&
        status.identity == opened.identity) {
      return true;
    }
  }
  return false;
}

std::string AboutFile(std::string_view path, std::string_view text) {
  std::string line = "zt8dump: ";
  line.append(path).append(": ").append(text).append("\n");
  return line;
}

}  // namespace zt8
