// The target image of `zt8dump patch`: the edits read from the files, set
// on the base's decoded records, encoded into copies of the parts of the
// base image (without its copier header) that edits can change, the
// cartridge checksum recomputed where the base's was valid, and the result
// decoded again by the dump's own decoder and compared with the edits
// before anything is written. The rest of the base is read once, a piece
// at a time, for its sum and CRC-32; it is never held whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rom/image_windows.h"
#include "rom/patch_format.h"
#include "rom/rom_error.h"

namespace zt8 {

class RomImage;

// An edited file: its name as the errors name it, and its bytes.
struct EditFile {
  std::string name;
  std::string bytes;
};

struct PatchTarget {
  // What the base's decode failed on (its message is the dump's); the rest
  // is then empty.
  RomError baseError = RomError::None;
  // The user's errors, one line each (at most MaxEditErrors and a line that
  // says the rest were left out); or the internal error of a target that
  // did not decode to the edits. Nothing is to be written when any is here.
  std::vector<std::string> errors;
  bool internalError = false;
  // The base could not be read to its end.
  bool readFailed = false;
  // The parts of the target that may differ from the base's; everything
  // else is the base's.
  ImageWindows windows;
  std::uint64_t imageSize = 0;
  // The CRC-32 of the base image and of the target, when asked for.
  std::uint32_t sourceCrc = 0;
  std::uint32_t targetCrc = 0;
  bool changed = false;  // the target differs from the base

  // The base and the target as a patch sees them (views of `windows`).
  ChangedImage Change() const {
    ChangedImage change = windows.Change(imageSize);
    change.sourceCrc = sourceCrc;
    change.targetCrc = targetCrc;
    return change;
  }
  // The base's checksum was not valid, and the target's was left as it was.
  bool checksumLeft = false;
};

// Makes the target from the base image of `base` (open, of any accepted
// layout; `imageSize` bytes without its copier header) and the edited
// files; `crcs` asks for the two images' CRC-32s (a BPS patch carries
// them).
PatchTarget MakePatchTarget(RomImage& base, std::uint64_t imageSize,
                            const std::vector<EditFile>& files, bool crcs);

}  // namespace zt8
