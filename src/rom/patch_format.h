// The two patch formats a changed image is published in: BPS (with the
// CRC32s of the source, the target and the patch itself) and IPS (offsets
// and the bytes to write there). Both are made from the image without its
// copier header, so that a patch fits either layout of the same ROM.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zt8 {

// The IPS record offset that would read as the "EOF" that ends the file.
inline constexpr std::uint32_t IpsEofOffset = 0x454F46;
// IPS offsets are three bytes.
inline constexpr std::uint64_t IpsSizeLimit = 0x1000000;

// Two images of one size that differ only within some windows, each held
// in both images' bytes; outside them the images are alike and need not
// be at hand. So a patch of a few edited tables is made without the
// megabytes around them.
struct ChangedImage {
  struct Window {
    std::uint64_t offset;
    std::span<const std::uint8_t> source;
    std::span<const std::uint8_t> target;  // as long as `source`
  };
  std::uint64_t size = 0;
  // In order of their offsets, apart from each other by more than
  // PatchJoinGap bytes, so that the bytes a patch repeats between two
  // changes are always in a window.
  std::vector<Window> windows;
  // The CRC32 of each whole image, which a BPS patch carries.
  std::uint32_t sourceCrc = 0;
  std::uint32_t targetCrc = 0;
};

// The most unchanged bytes a patch repeats between two changed ones rather
// than begin a new action or record.
inline constexpr std::uint64_t PatchJoinGap = 8;

// A BPS patch that makes `target` from `source`: "BPS1", the two sizes, an
// empty metadata, the actions (the source where it is unchanged, the
// target's bytes where it is not), then the CRC32s of the source, of the
// target and of every byte of the patch before its own.
std::vector<std::uint8_t> MakeBpsPatch(std::span<const std::uint8_t> source,
                                       std::span<const std::uint8_t> target);
// The same patch of two images known by their windows; none when a window
// is out of order or a byte the patch needs is in none.
std::optional<std::vector<std::uint8_t>> MakeBpsPatch(
    const ChangedImage& images);

// An IPS patch that makes `target` from `source` ("PATCH", one record per
// run of changed bytes, "EOF"). No record starts at IpsEofOffset: such a
// record starts one byte earlier. None when the two differ in size or the
// image is too large for three-byte offsets.
std::optional<std::vector<std::uint8_t>> MakeIpsPatch(
    std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);
// The same patch of two images known by their windows; none also when a
// byte the patch needs is in no window.
std::optional<std::vector<std::uint8_t>> MakeIpsPatch(
    const ChangedImage& images);

}  // namespace zt8
