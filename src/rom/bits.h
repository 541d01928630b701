// Reading and writing the bit fields of packed record bytes: each field is
// one contiguous little-endian range of bits, bit n being bit n % 8 of byte
// n / 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zt8 {

// The `width` bits (1..32) from bit `offset` of `bytes`.
constexpr std::uint32_t ReadBits(std::span<const std::uint8_t> bytes,
                                 unsigned offset, unsigned width) {
  const std::size_t first = offset / 8;
  const std::size_t last = (offset + width - 1) / 8;
  std::uint64_t value = 0;
  for (std::size_t i = last + 1; i > first; --i) {
    value = (value << 8) | bytes[i - 1];
  }
  value >>= offset % 8;
  return static_cast<std::uint32_t>(value & ((std::uint64_t{1} << width) - 1));
}

// Sets the `width` bits (1..32) from bit `offset` of `bytes` to the low bits
// of `value`; every other bit stays as it was.
constexpr void WriteBits(std::span<std::uint8_t> bytes, unsigned offset,
                         unsigned width, std::uint32_t value) {
  const std::uint64_t mask = ((std::uint64_t{1} << width) - 1) << (offset % 8);
  const std::uint64_t bits = (std::uint64_t{value} << (offset % 8)) & mask;
  const std::size_t first = offset / 8;
  const std::size_t last = (offset + width - 1) / 8;
  for (std::size_t i = first; i <= last; ++i) {
    const unsigned shift = static_cast<unsigned>(8 * (i - first));
    const auto keep = static_cast<std::uint8_t>(~(mask >> shift));
    bytes[i] = static_cast<std::uint8_t>((bytes[i] & keep) | (bits >> shift));
  }
}

}  // namespace zt8
