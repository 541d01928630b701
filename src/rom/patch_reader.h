// Reading and applying the three patch formats a changed image comes in:
// BPS (actions over the source and the target written so far, and the
// CRC32s of the source, the target and the patch), UPS (runs of bytes
// XORed into the image, and the same three CRC32s) and IPS (offsets and
// the bytes to write there, no checks). A patch goes from the image without
// its copier header to the image without it; the caller strips the header
// before and puts it back after.
//
// A patch is the user's file and may be anything: every number, length and
// offset in it is checked before it is used, so that a damaged or hostile
// patch gives an error, never a read or write past either image, a hang or
// an allocation beyond PatchTargetLimit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zt8 {

enum class PatchKind { None, Bps, Ips, Ups };

// The most bytes a patched image may have. The images this program reads
// are a few MiB; a patch that says more is refused before anything is
// allocated.
inline constexpr std::uint64_t PatchTargetLimit = 64ull << 20;

// The bytes a file must start with to be read as a patch.
inline constexpr std::size_t PatchMagicSize = 5;

// What a file is by its first bytes ("BPS1", "UPS1", "PATCH"), whatever its
// name; None when it is none of the three (or shorter than its magic).
PatchKind PatchKindOf(std::span<const std::uint8_t> firstBytes);

// What a patch says of itself, and what applying it found.
struct PatchInfo {
  PatchKind kind = PatchKind::None;
  std::uint64_t size = 0;  // the patch file's size

  // BPS and UPS: the sizes and CRC32s of the image the patch is made for
  // and of the image it makes, and the patch's own CRC32 as stored, and
  // whether it is the CRC32 of the bytes before it. IPS names no sizes:
  // ApplyPatch sets the two sizes to those of the base and the image made.
  std::uint64_t sourceSize = 0;
  std::uint64_t targetSize = 0;
  std::uint32_t sourceCrc = 0;
  std::uint32_t targetCrc = 0;
  std::uint32_t patchCrc = 0;
  bool patchCrcValid = false;
  std::string metadata;  // BPS: as stored (UTF-8 text as a rule)

  // IPS: the number of records, the end of the furthest one (an image
  // shorter than that grows to it, with zeros between), and the size the
  // image is cut to when the patch ends with one.
  std::uint64_t records = 0;
  std::uint64_t reach = 0;
  bool truncates = false;
  std::uint64_t truncatedSize = 0;

  // Set by ApplyPatch for BPS and UPS once the patch itself is sound: the
  // CRC32 of the image given as the base (to be shown beside sourceCrc when
  // it is refused), and of the image made (beside targetCrc).
  std::uint32_t baseCrc = 0;
  std::uint32_t resultCrc = 0;
};

// clang-format off
enum class [[nodiscard]] PatchError {
  None,
  Damaged,         // not a whole patch of its kind: cut short, a number that
                   // does not fit 64 bits, an action or record past either
                   // image, a copy of target bytes not yet written, bytes
                   // after the end
  PatchCrc,        // BPS, UPS: the patch's own CRC32 is wrong
  WrongSource,     // BPS, UPS: the base's size or CRC32 is not the source's
  AlreadyApplied,  // BPS, UPS: the base's size and CRC32 are the target's
                   // (for UPS, applying would give back the source)
  TargetCrc,       // BPS, UPS: the image made is not the patch's target
  TooLarge,        // the image made would be over PatchTargetLimit
};
// clang-format on

// Reads what `patch` says of itself into `info` and checks it whole (its
// structure, and for BPS and UPS its own CRC32) without a base. Damaged for
// a file of no patch kind. `info` holds what was read even on an error.
PatchError ReadPatchInfo(std::span<const std::uint8_t> patch, PatchInfo& info);

// Applies `patch` to `source` (an image without its copier header) into
// `target`, after ReadPatchInfo's checks and, for BPS and UPS, those of the
// base; the result is checked against the target's CRC32. `target` is
// replaced (and holds nothing useful on an error); it must not be
// `source`'s own storage. One pass over the image, and one more each for
// the two CRC32s.
PatchError ApplyPatch(std::span<const std::uint8_t> patch,
                      std::span<const std::uint8_t> source,
                      std::vector<std::uint8_t>& target, PatchInfo& info);

// One piece of a BPS patch's target: `length` bytes at `target`, taken
// from the source at `from`, or from the patch's own bytes at `from`.
struct PatchPiece {
  std::uint64_t target = 0;
  std::uint64_t length = 0;
  std::uint64_t from = 0;
  bool fromPatch = false;
};

// The target of the BPS `patch` as pieces in target order, each copy of
// target bytes already written resolved into the pieces it copies, so that
// any byte of the target can be read from the source or the patch without
// the target being made. ReadPatchInfo's checks first (and its error);
// none of the base's. `pieces` is left empty, with None, when the target
// would take more than `limit` pieces (a run repeated byte by byte): the
// patch is then applied whole instead.
PatchError PlanBps(std::span<const std::uint8_t> patch, PatchInfo& info,
                   std::vector<PatchPiece>& pieces, std::size_t limit);

}  // namespace zt8
