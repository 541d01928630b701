// The target image of `zt8dump patch`: the edits read from the files, set
// on the base's decoded records, encoded into a copy of the base image
// without its copier header, the cartridge checksum recomputed where the
// base's was valid, and the result decoded again by the dump's own decoder
// and compared with the edits before anything is written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rom/rom_error.h"

namespace zt8 {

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
  std::vector<std::uint8_t> image;  // the target, without a copier header
  bool changed = false;             // the image differs from the base's
  // The base's checksum was not valid, and the target's was left as it was.
  bool checksumLeft = false;
};

// Makes the target from the bytes of the base file (any accepted layout)
// and the edited files.
PatchTarget MakePatchTarget(std::span<const std::uint8_t> baseFile,
                            const std::vector<EditFile>& files);

}  // namespace zt8
