// The BPS and IPS writers, checked by appliers written here from the
// formats' published descriptions (and a bit-by-bit CRC32), on random
// images and on the edge cases: the first and last byte, a change at the
// offset that reads as "EOF", runs longer than an IPS record, sizes that
// differ.
#include "rom/patch_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t BitwiseCrc32(const std::uint8_t* data, std::size_t size) {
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
Bytes ApplyBps(const Bytes& patch, const Bytes& source) {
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
Bytes ApplyIps(const Bytes& patch, Bytes image,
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

void ExpectBoth(const Bytes& source, const Bytes& target) {
  const Bytes bps = MakeBpsPatch(source, target);
  EXPECT_EQ(ApplyBps(bps, source), target);
  const auto ips = MakeIpsPatch(source, target);
  ASSERT_TRUE(ips.has_value());
  std::vector<std::uint32_t> starts;
  EXPECT_EQ(ApplyIps(*ips, source, &starts), target);
  for (const std::uint32_t start : starts) EXPECT_NE(start, IpsEofOffset);
}

Bytes Filled(std::size_t size, std::uint8_t byte) { return Bytes(size, byte); }

TEST(PatchFormat, EdgeCasesOfSmallImages) {
  const Bytes base = [] {
    Bytes b(4096);
    for (std::size_t i = 0; i < b.size(); ++i)
      b[i] = static_cast<std::uint8_t>(i * 7);
    return b;
  }();
  struct Case {
    const char* what;
    std::vector<std::size_t> changed;
  };
  const Case cases[] = {
      {"none", {}},
      {"first byte", {0}},
      {"last byte", {4095}},
      {"first and last", {0, 4095}},
      {"one unchanged byte between two changes", {100, 102}},
      {"five unchanged bytes between two changes", {100, 106}},
      {"neighbours", {200, 201, 202}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes target = base;
    for (const std::size_t at : c.changed) target[at] ^= 0xFF;
    ExpectBoth(base, target);
  }
}

TEST(PatchFormat, UnchangedImageGivesEmptyPatches) {
  const Bytes base = Filled(1000, 0x5A);
  EXPECT_EQ(*MakeIpsPatch(base, base),
            (Bytes{'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}));
  // One SourceRead of the whole image: ((1000 - 1) << 2) | 0 = 3996.
  const Bytes bps = MakeBpsPatch(base, base);
  EXPECT_EQ(bps.size(), 4u + 2 + 2 + 1 + 2 + 12);
  EXPECT_EQ(ApplyBps(bps, base), base);
}

TEST(PatchFormat, ChangesAroundTheEofOffsetAndLongRuns) {
  const Bytes base = Filled(0x600000, 0xFF);  // the 6 MiB layout
  struct Case {
    const char* what;
    std::size_t begin, end;  // the changed bytes
  };
  const Case cases[] = {
      {"one byte at the EOF offset", IpsEofOffset, IpsEofOffset + 1},
      {"a run from the EOF offset", IpsEofOffset, IpsEofOffset + 40},
      {"a run across the EOF offset", IpsEofOffset - 3, IpsEofOffset + 3},
      {"a run longer than a record", 0x1000, 0x1000 + 0x20000 + 17},
      {"a record that would split at the EOF offset", IpsEofOffset - 0xFFFF,
       IpsEofOffset + 10},
      {"the image's last byte", 0x5FFFFF, 0x600000},
      {"the whole image", 0, 0x600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes target = base;
    for (std::size_t i = c.begin; i < c.end; ++i) {
      target[i] = static_cast<std::uint8_t>(i);
    }
    ExpectBoth(base, target);
  }
}

TEST(PatchFormat, RandomPairs) {
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    const std::size_t size = 1 + random() % 3000;
    Bytes source(size);
    for (auto& b : source) b = static_cast<std::uint8_t>(random());
    Bytes target = source;
    const int changes = static_cast<int>(random() % 20);
    for (int n = 0; n < changes; ++n) {
      const std::size_t at = random() % size;
      const std::size_t length = 1 + random() % 40;
      for (std::size_t i = at; i < std::min(size, at + length); ++i) {
        target[i] =
            static_cast<std::uint8_t>(random() % 3 == 0 ? source[i] : random());
      }
    }
    ExpectBoth(source, target);
  }
}

TEST(PatchFormat, BpsOfImagesOfDifferentSizes) {
  const Bytes source = Filled(300, 1);
  Bytes longer = source;
  longer.resize(500, 2);
  longer[10] = 9;
  EXPECT_EQ(ApplyBps(MakeBpsPatch(source, longer), source), longer);
  const Bytes shorter(source.begin(), source.begin() + 100);
  EXPECT_EQ(ApplyBps(MakeBpsPatch(source, shorter), source), shorter);
  EXPECT_FALSE(MakeIpsPatch(source, longer).has_value());
}

TEST(PatchFormat, BpsNumbersHaveOneFormEach) {
  // One byte holds 0..127, two hold 128..16511 (128 + 128 * 128 - 1).
  for (const std::size_t size : {1u, 127u, 128u, 129u, 16511u, 16512u}) {
    SCOPED_TRACE(size);
    const Bytes source = Filled(size, 3);
    const Bytes bps = MakeBpsPatch(source, source);
    std::size_t width = size <= 127 ? 1 : size <= 16511 ? 2 : 3;
    EXPECT_EQ(bps[4 + width - 1] & 0x80, 0x80);
    for (std::size_t i = 4; i + 1 < 4 + width; ++i) EXPECT_EQ(bps[i] & 0x80, 0);
    EXPECT_EQ(ApplyBps(bps, source), source);
  }
}

}  // namespace
}  // namespace zt8
