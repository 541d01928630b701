// Fuzz target: the BPS, UPS and IPS readers and appliers on a patch made of
// the fuzzer's bytes.
//
// Input: byte 0 = what is mended before the patch is read, so that the
// fuzzer gets past the CRC32s to the actions: bit 0 = the patch's own
// CRC32 made right (BPS, UPS), bit 1 = the source CRC32 made the base's,
// bit 2 = a patch refused for its target's CRC32 is given the CRC32 of the
// image it made and applied again; bits 3-7 = the IPS base's size in units
// of 512 bytes. The rest is the patch. The base of a BPS or UPS patch is as
// long as the patch says (up to 1 MiB) and filled with a pattern.
//
// Whatever the patch holds: ReadPatchInfo gives only the errors that need
// no base, and ApplyPatch the same one when it gives one of those; an image
// made is never over PatchTargetLimit and, for BPS and UPS, is the size and
// CRC32 the patch names; a UPS patch applied to the image it made is
// refused as already applied (unless it changes nothing).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "rom/hash/hash.h"
#include "rom/patch_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t MaxBase = 1 << 20;

std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) {
  zt8::hash::Crc32 crc;
  crc.Update(bytes);
  return crc.Final();
}

void PutLittle32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> 8 * i);
}

bool OfPatchAlone(zt8::PatchError error) {
  return error == zt8::PatchError::Damaged ||
         error == zt8::PatchError::PatchCrc ||
         error == zt8::PatchError::TooLarge;
}

// Applies the patch and checks what came of it.
zt8::PatchError ApplyAndCheck(const Bytes& patch, const Bytes& base,
                              zt8::PatchError readError, Bytes& made,
                              zt8::PatchInfo& info) {
  const zt8::PatchError error = zt8::ApplyPatch(patch, base, made, info);
  if (OfPatchAlone(error) || OfPatchAlone(readError)) {
    ZT8_FUZZ_CHECK(error == readError);
  }
  if (error == zt8::PatchError::None) {
    ZT8_FUZZ_CHECK(made.size() <= zt8::PatchTargetLimit);
    if (info.kind != zt8::PatchKind::Ips) {
      ZT8_FUZZ_CHECK(made.size() == info.targetSize);
      ZT8_FUZZ_CHECK(Crc32Of(made) == info.targetCrc);
    }
  }
  return error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  Bytes patch(data + 1, data + size);
  const zt8::PatchKind kind = zt8::PatchKindOf(patch);
  const bool framed =
      kind == zt8::PatchKind::Bps || kind == zt8::PatchKind::Ups;
  const auto mendOwnCrc = [&] {
    PutLittle32(patch.data() + patch.size() - 4,
                Crc32Of(std::span(patch).first(patch.size() - 4)));
  };

  zt8::PatchInfo info;
  zt8::PatchError readError = zt8::ReadPatchInfo(patch, info);
  ZT8_FUZZ_CHECK(readError == zt8::PatchError::None || OfPatchAlone(readError));
  ZT8_FUZZ_CHECK(info.kind == kind && info.size == patch.size());

  Bytes base = zt8::fuzz::PatchFuzzBase(framed ? 64 : (flags >> 3) * 512u);
  if (framed && patch.size() >= 16) {
    if ((flags & 1) != 0) mendOwnCrc();
    readError = zt8::ReadPatchInfo(patch, info);
    if (info.sourceSize <= MaxBase)
      base = zt8::fuzz::PatchFuzzBase(info.sourceSize);
    if ((flags & 2) != 0) {
      PutLittle32(patch.data() + patch.size() - 12, Crc32Of(base));
      if ((flags & 1) != 0) mendOwnCrc();
      readError = zt8::ReadPatchInfo(patch, info);
    }
  }

  Bytes made;
  zt8::PatchError error = ApplyAndCheck(patch, base, readError, made, info);
  if (error == zt8::PatchError::TargetCrc && (flags & 4) != 0) {
    PutLittle32(patch.data() + patch.size() - 8, info.resultCrc);
    mendOwnCrc();
    readError = zt8::ReadPatchInfo(patch, info);
    ZT8_FUZZ_CHECK(readError == zt8::PatchError::None);
    error = ApplyAndCheck(patch, base, readError, made, info);
    ZT8_FUZZ_CHECK(error == zt8::PatchError::None);
  }
  if (error == zt8::PatchError::None && kind == zt8::PatchKind::Ups) {
    const bool changes =
        info.sourceSize != info.targetSize || info.sourceCrc != info.targetCrc;
    Bytes again;
    zt8::PatchInfo againInfo;
    ZT8_FUZZ_CHECK(
        zt8::ApplyPatch(patch, made, again, againInfo) ==
        (changes ? zt8::PatchError::AlreadyApplied : zt8::PatchError::None));
  }
  return 0;
}
