// Appliers of BPS and IPS patches written from the formats' published
// descriptions (and a bit-by-bit CRC32), for checking the tool's writers:
// nothing here comes from the writers' code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zt8::test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t BitwiseCrc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
  }
  return ~crc;
}

// Applies a BPS patch as the format describes it; fails the test on any
// malformed part or CRC32 that does not match.
inline Bytes ApplyBps(const Bytes& patch, const Bytes& source) {
  std::size_t at = 0;
  const auto number = [&] {
    std::uint64_t data = 0, shift = 1;
    for (;;) {
      EXPECT_LT(at, patch.size());
      if (at >= patch.size()) return data;
      const std::uint8_t x = patch[at++];
      data += (x & 0x7F) * shift;
      if ((x & 0x80) != 0) return data;
      shift <<= 7;
      data += shift;
    }
  };
  const auto little32 = [&](std::size_t pos) {
    return static_cast<std::uint32_t>(
        patch[pos] | patch[pos + 1] << 8 | patch[pos + 2] << 16 |
        static_cast<std::uint32_t>(patch[pos + 3]) << 24);
  };
  EXPECT_GE(patch.size(), 4u + 3 + 12);
  EXPECT_EQ(std::string(patch.begin(), patch.begin() + 4), "BPS1");
  at = 4;
  EXPECT_EQ(number(), source.size());
  const std::uint64_t targetSize = number();
  const std::uint64_t metadataSize = number();
  EXPECT_EQ(metadataSize, 0u);
  at += metadataSize;
  Bytes target;
  std::int64_t sourceRel = 0, targetRel = 0;
  const std::size_t actionsEnd = patch.size() - 12;
  while (at < actionsEnd) {
    const std::uint64_t data = number();
    const std::uint64_t length = (data >> 2) + 1;
    switch (data & 3) {
      case 0:  // SourceRead
        for (std::uint64_t n = 0; n < length; ++n) {
          EXPECT_LT(target.size(), source.size());
          target.push_back(source.at(target.size()));
        }
        break;
      case 1:  // TargetRead
        for (std::uint64_t n = 0; n < length; ++n)
          target.push_back(patch[at++]);
        break;
      case 2: {  // SourceCopy
        const std::uint64_t d = number();
        sourceRel +=
            ((d & 1) != 0 ? -1 : 1) * static_cast<std::int64_t>(d >> 1);
        for (std::uint64_t n = 0; n < length; ++n) {
          target.push_back(source.at(static_cast<std::size_t>(sourceRel++)));
        }
        break;
      }
      default: {  // TargetCopy
        const std::uint64_t d = number();
        targetRel +=
            ((d & 1) != 0 ? -1 : 1) * static_cast<std::int64_t>(d >> 1);
        for (std::uint64_t n = 0; n < length; ++n) {
          target.push_back(target.at(static_cast<std::size_t>(targetRel++)));
        }
      }
    }
  }
  EXPECT_EQ(at, actionsEnd);
  EXPECT_EQ(target.size(), targetSize);
  EXPECT_EQ(little32(actionsEnd), BitwiseCrc32(source.data(), source.size()));
  EXPECT_EQ(little32(actionsEnd + 4),
            BitwiseCrc32(target.data(), target.size()));
  EXPECT_EQ(little32(actionsEnd + 8),
            BitwiseCrc32(patch.data(), actionsEnd + 8));
  return target;
}

// Applies an IPS patch as the format describes it; `starts` gets each
// record's offset.
inline Bytes ApplyIps(const Bytes& patch, Bytes image,
                      std::vector<std::uint32_t>* starts = nullptr) {
  EXPECT_EQ(std::string(patch.begin(), patch.begin() + 5), "PATCH");
  std::size_t at = 5;
  for (;;) {
    EXPECT_LE(at + 3, patch.size());
    if (at + 3 > patch.size()) return image;
    const std::uint32_t offset =
        patch[at] << 16 | patch[at + 1] << 8 | patch[at + 2];
    at += 3;
    if (offset == 0x454F46) break;  // "EOF"
    if (starts != nullptr) starts->push_back(offset);
    const std::size_t length = patch.at(at) << 8 | patch.at(at + 1);
    at += 2;
    if (length == 0) {  // a run: two bytes of count, then the byte
      const std::size_t count = patch.at(at) << 8 | patch.at(at + 1);
      for (std::size_t n = 0; n < count; ++n)
        image.at(offset + n) = patch.at(at + 2);
      at += 3;
    } else {
      for (std::size_t n = 0; n < length; ++n)
        image.at(offset + n) = patch.at(at++);
    }
  }
  EXPECT_EQ(at, patch.size());  // no truncation size
  return image;
}

}  // namespace zt8::test
