// The BPS and IPS writers, checked by the tests' appliers written from the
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

#include "support/patch_appliers.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::ApplyBps;
using test::ApplyIps;
using test::BitwiseCrc32;

// Suits only pairs for which an IPS patch exists, so both images normally have the same size. The
// BPS check comes first and does not stop the function, so a missing IPS patch still leaves the
// BPS result reported.
void ExpectBoth(const Bytes& source, const Bytes& target) {
  const Bytes bps = MakeBpsPatch(source, target);
  EXPECT_EQ(ApplyBps(bps, source), target);
  const auto ips = MakeIpsPatch(source, target);
  ASSERT_TRUE(ips.has_value());
  std::vector<std::uint32_t> starts;
  EXPECT_EQ(ApplyIps(*ips, source, &starts), target);
  // An IPS patch ends with the bytes 45 4F 46, which as a record's three-byte offset are 0x454F46.
  // A reader would take a record starting there for the end and drop the rest.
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
  // The gaps matter because a new IPS record costs five header bytes, three of offset and two of
  // size: bridging one unchanged byte is cheaper, bridging five costs the same.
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
    // Flipping all bits changes the byte whatever its old value.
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
  // In order: the magic, the source size, the target size, an empty metadata length, the one
  // action, and three CRC32s of four bytes. 1000 and 3996 both lie in 128..16511, so each takes
  // two bytes.
  EXPECT_EQ(bps.size(), 4u + 2 + 2 + 1 + 2 + 12);
  EXPECT_EQ(ApplyBps(bps, base), base);
}

TEST(PatchFormat, ChangesAroundTheEofOffsetAndLongRuns) {
  const Bytes base = Filled(0x600000, 0xFF);  // the 6 MiB layout
  struct Case {
    const char* what;
    std::size_t begin, end;  // the changed bytes
  };
  // A record holds at most 0xFFFF bytes, so the span of 0x20000 + 17 = 131089 needs at least
  // three. In the split case a full first record ends just before the EOF offset, where the next
  // would start.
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
  // The fixed seed gives the same pairs on each run, so a failure can be repeated.
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    // At least 1, since the size is also a divisor below.
    const std::size_t size = 1 + random() % 3000;
    Bytes source(size);
    for (auto& b : source) b = static_cast<std::uint8_t>(random());
    Bytes target = source;
    const int changes = static_cast<int>(random() % 20);
    for (int n = 0; n < changes; ++n) {
      const std::size_t at = random() % size;
      const std::size_t length = 1 + random() % 40;
      // Runs are clipped at the image's end and may overlap. About a third of their bytes take the
      // source's value, which leaves short unchanged gaps inside them.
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
  // Bytes 300..499 have no counterpart in the source, so the patch cannot read them from there.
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
    // Each further byte first takes 1 off the remaining value: 128 leaves 0 in the low seven bits
    // and 1 above, then 1 - 1 = 0, giving 00 80.
    const Bytes bps = MakeBpsPatch(source, source);
    std::size_t width = size <= 127 ? 1 : size <= 16511 ? 2 : 3;
    // The source size follows the four magic bytes, and the high bit marks its last byte only.
    EXPECT_EQ(bps[4 + width - 1] & 0x80, 0x80);
    for (std::size_t i = 4; i + 1 < 4 + width; ++i) EXPECT_EQ(bps[i] & 0x80, 0);
    EXPECT_EQ(ApplyBps(bps, source), source);
  }
}

// Two images given by the windows that hold their changes make the same
// patches, byte for byte, as the whole images: changes at a window's first
// and last byte, a window at each end of the image, windows PatchJoinGap+1
// bytes apart (the gap a patch never repeats), and none at all.
TEST(PatchFormat, WindowsGiveThePatchesOfTheWholeImages) {
  Bytes source(1 << 16);
  std::mt19937 random(5);
  for (std::uint8_t& b : source) b = static_cast<std::uint8_t>(random());
  const auto crc = [](const Bytes& bytes) {
    return BitwiseCrc32(bytes.data(), bytes.size());
  };
  struct Span {
    std::size_t offset, length;
  };
  const std::vector<std::vector<Span>> cases = {
      {},
      {{0, 16}},
      {{100, 40}, {100 + 40 + PatchJoinGap + 1, 30}},
      {{5000, 1}, {30000, 2000}, {source.size() - 9, 9}},
  };
  for (const std::vector<Span>& windows : cases) {
    Bytes target = source;
    for (const Span& w : windows) {
      // The window's first and last byte, and every third between them.
      for (std::size_t at = w.offset; at < w.offset + w.length; at += 3) {
        target[at] ^= 0x5A;
      }
      target[w.offset + w.length - 1] ^= 0xA5;
    }
    ChangedImage images;
    images.size = source.size();
    images.sourceCrc = crc(source);
    images.targetCrc = crc(target);
    for (const Span& w : windows) {
      images.windows.push_back({w.offset,
                                std::span(source).subspan(w.offset, w.length),
                                std::span(target).subspan(w.offset, w.length)});
    }
    EXPECT_EQ(MakeBpsPatch(images), MakeBpsPatch(source, target));
    EXPECT_EQ(MakeIpsPatch(images), MakeIpsPatch(source, target));
  }
  // Windows out of order, or too close to be told apart, are refused.
  ChangedImage bad;
  bad.size = source.size();
  bad.windows = {{200, std::span(source).subspan(200, 4),
                  std::span(source).subspan(200, 4)},
                 {100, std::span(source).subspan(100, 4),
                  std::span(source).subspan(100, 4)}};
  EXPECT_FALSE(MakeBpsPatch(bad).has_value());
  bad.windows[1].offset = 204 + PatchJoinGap;
  bad.windows[1].source = bad.windows[1].target =
      std::span(source).subspan(204 + PatchJoinGap, 4);
  EXPECT_FALSE(MakeIpsPatch(bad).has_value());
}

}  // namespace
}  // namespace zt8
