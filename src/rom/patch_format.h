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

// A BPS patch that makes `target` from `source`: "BPS1", the two sizes, an
// empty metadata, the actions (the source where it is unchanged, the
// target's bytes where it is not), then the CRC32s of the source, of the
// target and of every byte of the patch before its own.
std::vector<std::uint8_t> MakeBpsPatch(std::span<const std::uint8_t> source,
                                       std::span<const std::uint8_t> target);

// An IPS patch that makes `target` from `source` ("PATCH", one record per
// run of changed bytes, "EOF"). No record starts at IpsEofOffset: such a
// record starts one byte earlier. None when the two differ in size or the
// image is too large for three-byte offsets.
std::optional<std::vector<std::uint8_t>> MakeIpsPatch(
    std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);

}  // namespace zt8
