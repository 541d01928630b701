// Reading little-endian values and bit fields out of packed record bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zt8 {

// The little-endian number formed by `count` bytes (at most 8) from `first`.
inline std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes,
                                  std::size_t first, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i > 0; --i) {
    value = (value << 8) | bytes[first + i - 1];
  }
  return value;
}

// `width` bits of `value`, starting at bit `low` (bit 0 is the lowest).
inline std::uint32_t BitField(std::uint64_t value, unsigned low,
                              unsigned width) {
  return static_cast<std::uint32_t>((value >> low) &
                                    ((std::uint64_t{1} << width) - 1));
}

}  // namespace zt8
