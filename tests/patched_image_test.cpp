// A BPS patch's image read where its bytes lie: random patches of every
// action (copies of target bytes that overlap what they write among them)
// read at random places through the image file give the bytes the
// tests' own applier makes, behind the base's copier header; the checks
// refuse another base, an image that is not the target and a base that is
// the target as ApplyPatch does; patches it cannot serve so are left to be
// applied whole.
#include "rom/patched_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "rom/span_file.h"
#include "support/patch_appliers.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::BpsBuilder;

Bytes Noise(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// A random patch of every action from `source` to a target of about its
// size.
BpsBuilder RandomPatch(std::mt19937& random, const Bytes& source) {
  const std::size_t targetSize = source.size() + random() % 100;
  BpsBuilder bps(source, targetSize);
  while (bps.target.size() < targetSize) {
    const std::size_t out = bps.target.size();
    const std::size_t length =
        1 + random() % std::min<std::size_t>(targetSize - out, 5000);
    switch (random() % 4) {
      case 0:
        if (out + length <= source.size()) {
          bps.SourceRead(length);
          break;
        }
        [[fallthrough]];
      case 1:
        bps.TargetRead(Noise(random, length));
        break;
      case 2:
        bps.SourceCopy(
            std::min(length, source.size()),
            random() % (source.size() - std::min(length, source.size()) + 1));
        break;
      default:
        if (out == 0) {
          bps.TargetRead(Noise(random, length));
        } else {
          // Now and then close behind: a short pattern repeated a little
          // (a piece a repeat).
          if (random() % 2 == 0) {
            bps.TargetCopy(std::min<std::size_t>(length, 40),
                           out - 1 - random() % std::min<std::size_t>(out, 4));
          } else {
            bps.TargetCopy(length, random() % out);
          }
        }
    }
  }
  return bps;
}

struct Opened {
  PatchError error = PatchError::None;
  PatchInfo info;
  PatchedImage image;
  bool baseTaken = false;
};

Opened Open(Bytes patch, const Bytes& base, std::uint32_t header) {
  Opened opened;
  std::unique_ptr<File> file = std::make_unique<SpanFile>(base);
  opened.error = OpenPatchedImage(patch, file, header, base.size(), opened.info,
                                  opened.image);
  opened.baseTaken = file == nullptr;
  return opened;
}

TEST(PatchedImage, ReadsGiveTheTargetBehindTheHeader) {
  std::mt19937 random(26);
  for (int round = 0; round < 60; ++round) {
    const std::uint32_t header = round % 2 == 0 ? 0 : 512;
    const Bytes image = Noise(random, round < 2 ? (4 << 20) : 20000);
    Bytes base = Noise(random, header);
    base.insert(base.end(), image.begin(), image.end());
    BpsBuilder bps = RandomPatch(random, image);
    Bytes expected(base.begin(), base.begin() + header);
    expected.insert(expected.end(), bps.target.begin(), bps.target.end());

    Opened opened = Open(bps.Finish(), base, header);
    ASSERT_EQ(opened.error, PatchError::None);
    ASSERT_TRUE(opened.image.image) << round;
    EXPECT_TRUE(opened.baseTaken);
    File& file = *opened.image.image;
    std::uint64_t size = 0;
    ASSERT_TRUE(file.Size(size));
    EXPECT_EQ(size, expected.size());
    for (int read = 0; read < 200; ++read) {
      const std::size_t at = random() % (expected.size() + 10);
      const std::size_t count = 1 + random() % 9000;
      Bytes got(count);
      std::size_t n = 0;
      ASSERT_TRUE(file.Seek(static_cast<std::uint32_t>(at)));
      ASSERT_TRUE(file.Read(got.data(), count, n));
      const std::size_t want =
          at < expected.size() ? std::min(count, expected.size() - at) : 0;
      ASSERT_EQ(n, want) << round << " at " << at;
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + n,
                             expected.begin() + std::min(at, expected.size())))
          << round << " at " << at << ", " << count << " bytes";
    }
    PatchInfo info;
    bool read = false;
    EXPECT_EQ(opened.image.check->Wait(info, read), PatchError::None) << round;
    EXPECT_TRUE(read);
    EXPECT_EQ(info.baseCrc, test::Crc32Of(image));
    EXPECT_EQ(info.resultCrc, test::Crc32Of(bps.target));
  }
}

TEST(PatchedImage, ChecksRefuseAsApplyingWhole) {
  std::mt19937 random(3);
  const Bytes image = Noise(random, 3 << 20);
  BpsBuilder bps = RandomPatch(random, image);
  const Bytes patch = bps.Finish();
  Bytes other = image;
  other[other.size() / 2] ^= 1;
  // The same actions, and a target CRC-32 that is not the target's.
  Bytes wrongTarget(patch.begin(), patch.end() - 12);
  test::FinishBeatPatch(wrongTarget, test::Crc32Of(image),
                        test::Crc32Of(bps.target) ^ 1);
  // A patch that changes one byte of an image of one size: its target is
  // a base it can be taken for.
  BpsBuilder one(image, image.size());
  one.SourceRead(100);
  one.TargetRead(Bytes{static_cast<std::uint8_t>(image[100] ^ 0xFF)});
  one.SourceRead(image.size() - 101);
  const Bytes onePatch = one.Finish();

  struct Case {
    const Bytes& patch;
    const Bytes& base;
    PatchError error;
  };
  const Case cases[] = {
      {patch, other, PatchError::WrongSource},
      {wrongTarget, image, PatchError::TargetCrc},
      {onePatch, one.target, PatchError::AlreadyApplied},
      {onePatch, image, PatchError::None},
  };
  for (const Case& c : cases) {
    Bytes whole;
    PatchInfo wholeInfo;
    const PatchError applied = ApplyPatch(c.patch, c.base, whole, wholeInfo);
    ASSERT_EQ(applied, c.error);
    Opened opened = Open(c.patch, c.base, 0);
    ASSERT_EQ(opened.error, PatchError::None);
    ASSERT_TRUE(opened.image.image);
    PatchInfo info;
    bool read = false;
    EXPECT_EQ(opened.image.check->Wait(info, read), c.error);
    EXPECT_TRUE(read);
    EXPECT_EQ(info.baseCrc, wholeInfo.baseCrc);
    if (c.error == PatchError::None || c.error == PatchError::TargetCrc) {
      EXPECT_EQ(info.resultCrc, wholeInfo.resultCrc);
    }
  }
}

TEST(PatchedImage, PatchesNotServedSoAreLeftWhole) {
  std::mt19937 random(9);
  const Bytes image = Noise(random, 300000);
  // A run of one byte repeated, a piece a byte.
  BpsBuilder run(image, 200000);
  run.TargetRead(Bytes{7});
  run.TargetCopy(199999, 0);
  // Made for an image of another size.
  const Bytes shorterImage(image.begin(), image.end() - 1);
  BpsBuilder shorter(shorterImage, 10);
  shorter.SourceRead(10);
  Bytes damaged = RandomPatch(random, image).Finish();
  damaged.back() ^= 1;
  struct Case {
    Bytes patch;
    PatchError error;
  };
  const Case cases[] = {{run.Finish(), PatchError::None},
                        {shorter.Finish(), PatchError::None},
                        {damaged, PatchError::PatchCrc}};
  for (const Case& c : cases) {
    Opened opened = Open(c.patch, image, 0);
    EXPECT_EQ(opened.error, c.error);
    EXPECT_FALSE(opened.image.image);
    EXPECT_FALSE(opened.baseTaken);
  }
}

}  // namespace
}  // namespace zt8
