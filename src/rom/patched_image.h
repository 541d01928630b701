// The image a BPS patch makes from a base file, read where its bytes lie
// rather than made: a read of the image is served from the base file and
// the patch's own bytes, through the patch's pieces (rom/patch_reader.h).
// The checks that need every byte, the base's CRC32 against the patch's
// source and the image's against its target, take one pass over the base
// when they are waited for, in chunks read into one buffer used again
// (the target's CRC32 is put together from the CRC32s of the base up to
// the pieces' ends and of the patch's bytes). The pass is made on the
// waiting thread: a thread of its own, summing while the image is read,
// was slower, for a new thread can take longer to begin than the whole
// pass takes (a tenth of a millisecond and more on a virtual machine).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "io/file.h"
#include "rom/patch_reader.h"

namespace zt8 {

struct PatchedImageState;

// The checks of a patched image, made when first waited for.
class PatchedImageCheck {
 public:
  explicit PatchedImageCheck(std::shared_ptr<PatchedImageState> state);
  PatchedImageCheck(const PatchedImageCheck&) = delete;
  PatchedImageCheck& operator=(const PatchedImageCheck&) = delete;
  ~PatchedImageCheck();

  // Makes the checks, once: None when the base is the patch's source and
  // the image its target, else ApplyPatch's error for them, `info` given
  // the base's and the image's CRC32s as ApplyPatch gives them. `read` is
  // false when the base could not be read to its end (then the error says
  // nothing).
  PatchError Wait(PatchInfo& info, bool& read);

 private:
  std::shared_ptr<PatchedImageState> state_;
  bool finished_ = false;
  bool read_ = true;
  PatchError error_ = PatchError::None;
};

struct PatchedImage {
  std::unique_ptr<File> image;  // the base's copier header, then the image
  std::unique_ptr<PatchedImageCheck> check;
};

// Opens the image the BPS `patch` makes from `base` (a file of `baseSize`
// bytes, the first `headerOffset` a copier header the image keeps). The
// patch's own checks are made first (ReadPatchInfo's, into `info`), and
// their error returned. When the image can be served so (a BPS patch whose
// source has the base's size, in few enough pieces), `patch` and `base`
// are taken and `image` filled; else both are left as they were (and with
// None and no image, the patch is to be applied whole).
PatchError OpenPatchedImage(std::vector<std::uint8_t>& patch,
                            std::unique_ptr<File>& base,
                            std::uint32_t headerOffset, std::uint64_t baseSize,
                            PatchInfo& info, PatchedImage& image);

}  // namespace zt8
