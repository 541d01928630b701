// The patch readers and appliers: patches made by the tool's writers (BPS,
// IPS) and by the tests' own writers from the formats' descriptions (UPS,
// and BPS patches of every action) give their targets, on images of the
// layouts' sizes and on small ones; a table of patches refused, damaged,
// hostile and for another base, with the error each gives.
#include "rom/patch_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rom/patch_format.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/patch_appliers.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::BpsBuilder;
using test::Crc32Of;
using test::MakeUps;
using test::PutBeatNumber;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Num(std::uint64_t value) {
  Bytes out;
  PutBeatNumber(out, value);
  return out;
}

// A BPS or UPS patch of the given body, with the CRC32s given and a right
// CRC32 of its own.
Bytes Framed(const Bytes& body, std::uint32_t sourceCrc,
             std::uint32_t targetCrc = 0) {
  Bytes patch = body;
  test::FinishBeatPatch(patch, sourceCrc, targetCrc);
  return patch;
}

// The same patch with another target CRC32 (and its own CRC32 made right).
Bytes WithTargetCrc(const Bytes& patch, std::uint32_t targetCrc) {
  const Bytes body(patch.begin(), patch.end() - 12);
  const std::uint32_t sourceCrc = static_cast<std::uint32_t>(
      patch[body.size()] | patch[body.size() + 1] << 8 |
      patch[body.size() + 2] << 16 |
      static_cast<std::uint32_t>(patch[body.size() + 3]) << 24);
  return Framed(body, sourceCrc, targetCrc);
}

PatchError Apply(const Bytes& patch, const Bytes& source, Bytes& target,
                 PatchInfo& info) {
  return ApplyPatch(patch, source, target, info);
}

// Applies `patch` to `source`, expecting `target`; the info of a BPS or UPS
// patch names both images.
void ExpectApplies(const Bytes& patch, const Bytes& source, const Bytes& target,
                   PatchKind kind) {
  Bytes made;
  PatchInfo info;
  ASSERT_EQ(Apply(patch, source, made, info), PatchError::None);
  EXPECT_TRUE(made == target);
  EXPECT_EQ(info.kind, kind);
  EXPECT_EQ(info.size, patch.size());
  if (kind != PatchKind::Ips) {
    EXPECT_EQ(info.sourceSize, source.size());
    EXPECT_EQ(info.targetSize, target.size());
    EXPECT_EQ(info.sourceCrc, Crc32Of(source));
    EXPECT_EQ(info.targetCrc, Crc32Of(target));
    EXPECT_EQ(info.baseCrc, info.sourceCrc);
    EXPECT_EQ(info.resultCrc, info.targetCrc);
    EXPECT_TRUE(info.patchCrcValid);
  }
  PatchInfo read;
  EXPECT_EQ(ReadPatchInfo(patch, read), PatchError::None);
  EXPECT_EQ(read.kind, kind);
}

TEST(PatchReader, KindIsTheFirstBytes) {
  const struct {
    const char* start;
    PatchKind kind;
  } cases[] = {
      {"BPS1", PatchKind::Bps},  {"UPS1\x80", PatchKind::Ups},
      {"PATCH", PatchKind::Ips}, {"PATCHEOF", PatchKind::Ips},
      {"PATC", PatchKind::None}, {"BPS", PatchKind::None},
      {"bps1", PatchKind::None}, {"", PatchKind::None},
      {"BPS2", PatchKind::None}, {"\0PATCH", PatchKind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(PatchKindOf(Text(c.start)), c.kind);
  }
}

// The image of each layout, without its copier header, edited at its first
// and last byte, in its record tables, around the offset that reads as
// "EOF" in IPS, and in a long run.
TEST(PatchReader, EachFormatOnImagesOfTheLayouts) {
  for (const sample::RomLayout layout :
       {sample::RomLayout::Plain4MiB, sample::RomLayout::Headered4MiB,
        sample::RomLayout::Plain6MiB}) {
    SCOPED_TRACE(static_cast<int>(layout));
    sample::SampleOptions options;
    options.layout = layout;
    Bytes source = sample::BuildSampleRom(options);
    if (source.size() % 1024 == CopierHeaderSize) {
      source.erase(source.begin(), source.begin() + CopierHeaderSize);
    }
    Bytes target = source;
    for (const std::size_t at :
         {std::size_t{0}, target.size() - 1, std::size_t{0x454F46},
          std::size_t{0x454F45}, std::size_t{0x200000}}) {
      if (at < target.size()) target[at] ^= 0x5A;
    }
    for (std::size_t at = 0x300000; at < 0x300000 + 70000; ++at) {
      target[at] = static_cast<std::uint8_t>(at * 3);
    }
    ExpectApplies(MakeBpsPatch(source, target), source, target, PatchKind::Bps);
    const auto ips = MakeIpsPatch(source, target);
    ASSERT_TRUE(ips.has_value());
    ExpectApplies(*ips, source, target, PatchKind::Ips);
    ExpectApplies(MakeUps(source, target), source, target, PatchKind::Ups);
  }
}

// BPS patches of random actions of all four kinds (copies from anywhere in
// the source, forwards and back; copies of the target that overlap what
// they write, as runs do), checked against the tests' own applier and the
// target worked out while the patch was made.
TEST(PatchReader, BpsOfEveryAction) {
  std::mt19937 random(7);
  const auto rounds = {std::pair<std::size_t, int>{4 << 20, 1},
                       {6 << 20, 1},
                       {3000, 200},
                       {1, 20}};
  for (const auto& [size, count] : rounds) {
    for (int round = 0; round < count; ++round) {
      Bytes source(size);
      for (std::uint8_t& b : source) b = static_cast<std::uint8_t>(random());
      const std::size_t targetSize =
          size > 3000 ? size + 1000 : 1 + random() % (2 * size + 50);
      BpsBuilder bps(source, targetSize, round % 3 == 0 ? "{\"t\":1}" : "");
      while (bps.target.size() < targetSize) {
        const std::size_t out = bps.target.size();
        const std::size_t left = targetSize - out;
        const std::size_t length =
            1 +
            random() % std::min<std::size_t>(left, size > 3000 ? 99999 : 40);
        switch (random() % 4) {
          case 0:
            if (out + length <= source.size()) {
              bps.SourceRead(length);
              break;
            }
            [[fallthrough]];
          case 1: {
            Bytes bytes(length);
            for (std::uint8_t& b : bytes)
              b = static_cast<std::uint8_t>(random());
            bps.TargetRead(bytes);
            break;
          }
          case 2:
            if (length <= source.size()) {
              bps.SourceCopy(length, random() % (source.size() - length + 1));
            } else {
              bps.TargetRead(Bytes(length, 1));
            }
            break;
          default:
            if (out == 0) {
              bps.TargetRead(Bytes(length, 2));
            } else {
              bps.TargetCopy(length, random() % out);
            }
        }
      }
      const Bytes patch = bps.Finish();
      std::string metadata;
      EXPECT_TRUE(test::ApplyBps(patch, source, &metadata) == bps.target);
      ExpectApplies(patch, source, bps.target, PatchKind::Bps);
      PatchInfo info;
      ASSERT_EQ(ReadPatchInfo(patch, info), PatchError::None);
      EXPECT_EQ(info.metadata, metadata);
    }
  }
}

// A UPS patch reads the shorter image as padded with zeros: to a longer
// target the source is padded, to a shorter one the bytes past it are
// dropped; made the other way it gives the source back from the target.
TEST(PatchReader, UpsOfImagesOfDifferentSizes) {
  Bytes source(500);
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<std::uint8_t>(i * 7 + 1);
  Bytes longer = source;
  longer.resize(800, 0);
  longer[600] = 9;
  longer[799] = 4;
  Bytes shorter(source.begin(), source.begin() + 300);
  shorter[0] ^= 1;
  for (const Bytes* target : {&longer, &shorter, &source}) {
    ExpectApplies(MakeUps(source, *target), source, *target, PatchKind::Ups);
    ExpectApplies(MakeUps(*target, source), *target, source, PatchKind::Ups);
  }
  ExpectApplies(MakeUps({}, longer), {}, longer, PatchKind::Ups);
  ExpectApplies(MakeUps(longer, {}), longer, {}, PatchKind::Ups);
}

// IPS records past the image's end grow it (zeros between), runs repeat a
// byte, the last record written wins, and a size after "EOF" cuts the
// image.
TEST(PatchReader, IpsRecordsRunsGrowthAndTruncation) {
  const Bytes source(16, 0xAA);
  const Bytes records = Text("PATCH") + Bytes{0, 0, 2, 0, 3, 1, 2, 3} +
                        Bytes{0, 0, 3, 0, 0, 0, 4, 0xEE} +
                        Bytes{0, 0, 20, 0, 2, 5, 6};
  Bytes grown = source;
  grown[2] = 1;
  for (int i = 3; i < 7; ++i) grown[i] = 0xEE;
  grown.resize(22, 0);
  grown[20] = 5;
  grown[21] = 6;
  ExpectApplies(records + Text("EOF"), source, grown, PatchKind::Ips);
  const Bytes cut(grown.begin(), grown.begin() + 5);
  ExpectApplies(records + Text("EOF") + Bytes{0, 0, 5}, source, cut,
                PatchKind::Ips);
  PatchInfo info;
  ASSERT_EQ(ReadPatchInfo(records + Text("EOF") + Bytes{0, 0, 5}, info),
            PatchError::None);
  EXPECT_EQ(info.records, 3u);
  EXPECT_EQ(info.reach, 22u);
  EXPECT_TRUE(info.truncates);
  EXPECT_EQ(info.truncatedSize, 5u);
}

TEST(PatchReader, InfoOfEachKind) {
  const Bytes source(100, 1);
  Bytes target(120, 2);
  BpsBuilder bps(source, 120, "{\"title\":\"\xE2\x98\x85\"}");
  bps.TargetRead(target);
  const Bytes bpsPatch = bps.Finish();
  PatchInfo info;
  ASSERT_EQ(ReadPatchInfo(bpsPatch, info), PatchError::None);
  EXPECT_EQ(info.kind, PatchKind::Bps);
  EXPECT_EQ(info.size, bpsPatch.size());
  EXPECT_EQ(info.metadata, "{\"title\":\"\xE2\x98\x85\"}");
  EXPECT_EQ(info.sourceSize, 100u);
  EXPECT_EQ(info.targetSize, 120u);
  EXPECT_EQ(info.sourceCrc, Crc32Of(source));
  EXPECT_EQ(info.targetCrc, Crc32Of(target));
  EXPECT_EQ(info.patchCrc,
            Crc32Of(Bytes(bpsPatch.begin(), bpsPatch.end() - 4)));
  EXPECT_TRUE(info.patchCrcValid);

  // A wrong base: both CRC32s to show.
  const Bytes other(100, 3);
  Bytes made;
  ASSERT_EQ(Apply(bpsPatch, other, made, info), PatchError::WrongSource);
  EXPECT_EQ(info.baseCrc, Crc32Of(other));
  EXPECT_EQ(info.sourceCrc, Crc32Of(source));
  // A patch of the wrong target CRC32: the one made, to show.
  ASSERT_EQ(Apply(WithTargetCrc(bpsPatch, 1234), source, made, info),
            PatchError::TargetCrc);
  EXPECT_EQ(info.resultCrc, Crc32Of(target));
  EXPECT_EQ(info.targetCrc, 1234u);
  // A patch of a wrong CRC32 of its own.
  Bytes damaged = bpsPatch;
  damaged[10] ^= 1;
  ASSERT_EQ(ReadPatchInfo(damaged, info), PatchError::PatchCrc);
  EXPECT_FALSE(info.patchCrcValid);
  EXPECT_EQ(info.sourceSize, 100u);

  const Bytes ups = MakeUps(source, target);
  ASSERT_EQ(ReadPatchInfo(ups, info), PatchError::None);
  EXPECT_EQ(info.kind, PatchKind::Ups);
  EXPECT_EQ(info.sourceSize, 100u);
  EXPECT_EQ(info.targetSize, 120u);
  EXPECT_EQ(info.targetCrc, Crc32Of(target));
  EXPECT_TRUE(info.metadata.empty());
}

TEST(PatchReader, RefusedPatches) {
  Bytes small(64);
  for (std::size_t i = 0; i < small.size(); ++i)
    small[i] = static_cast<std::uint8_t>(i + 1);
  Bytes edited = small;
  edited[5] = 0;
  edited[63] ^= 0xFF;
  const Bytes longer = small + Bytes{0};
  const Bytes other(64, 9);
  const std::uint32_t crc = Crc32Of(small);
  constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();
  // The encoding of the largest number with its last byte one more: a
  // number of 65 bits.
  Bytes pastMax = Num(Max);
  ++pastMax.back();
  // Ten bytes with no end mark: past 64 bits whatever follows.
  const Bytes unended = Bytes(10, 0) + Bytes{0x80};

  const Bytes bps = MakeBpsPatch(small, edited);
  const Bytes ups = MakeUps(small, edited);
  const auto Bps = [&](std::uint64_t sourceSize, std::uint64_t targetSize,
                       const Bytes& actions) {
    return Framed(
        Text("BPS1") + Num(sourceSize) + Num(targetSize) + Num(0) + actions,
        crc);
  };
  const auto Ups = [&](std::uint64_t sourceSize, std::uint64_t targetSize,
                       const Bytes& hunks) {
    return Framed(Text("UPS1") + Num(sourceSize) + Num(targetSize) + hunks,
                  crc);
  };
  const auto Changed = [](Bytes patch, std::size_t at) {
    patch[at] ^= 0x10;
    return patch;
  };
  const auto Cut = [](const Bytes& patch, std::size_t size) {
    return Bytes(patch.begin(),
                 patch.begin() +
                     static_cast<std::ptrdiff_t>(std::min(size, patch.size())));
  };
  const Bytes ipsRecord = Text("PATCH") + Bytes{0, 0, 1, 0, 2, 7, 7};

  struct Case {
    const char* what;
    Bytes patch;
    const Bytes& base;
    PatchError expected;
    std::optional<std::size_t> size = std::nullopt;  // of the image made
  };
  const Case cases[] = {
      // Not a patch.
      {"no bytes", {}, small, PatchError::Damaged},
      {"another kind of file", Text("PATC\nEOF"), small, PatchError::Damaged},

      // BPS for another base, or damaged.
      {"BPS, another base", bps, other, PatchError::WrongSource},
      {"BPS, a base of another size", bps, longer, PatchError::WrongSource},
      {"BPS, the base already patched", bps, edited,
       PatchError::AlreadyApplied},
      {"BPS, a byte changed", Changed(bps, 8), small, PatchError::PatchCrc},
      {"BPS, its own CRC32 changed", Changed(bps, bps.size() - 1), small,
       PatchError::PatchCrc},
      {"BPS, one byte cut", Cut(bps, bps.size() - 1), small,
       PatchError::PatchCrc},
      {"BPS, shorter than its least", Cut(bps, 18), small, PatchError::Damaged},
      {"BPS, the target's CRC32 wrong", WithTargetCrc(bps, 7), small,
       PatchError::TargetCrc},
      {"BPS, another source's CRC32",
       Framed(Text("BPS1") + Num(64) + Num(64) + Num(0) + Num(63 << 2),
              crc ^ 1),
       small, PatchError::WrongSource},
      // Hostile BPS: each with a right CRC32 of its own.
      {"BPS, a size past 64 bits", Framed(Text("BPS1") + pastMax, crc), small,
       PatchError::Damaged},
      {"BPS, a number with no end mark",
       Framed(Text("BPS1") + Num(64) + unended, crc), small,
       PatchError::Damaged},
      {"BPS, an action cut short", Bps(64, 64, {0x00}), small,
       PatchError::Damaged},
      {"BPS, metadata past the end",
       Framed(Text("BPS1") + Num(64) + Num(64) + Num(100), crc), small,
       PatchError::Damaged},
      {"BPS, a target of 1 GiB", Bps(64, 1ull << 30, Num(63 << 2)), small,
       PatchError::TooLarge},
      {"BPS, a target of the largest size", Bps(64, Max, {}), small,
       PatchError::TooLarge},
      {"BPS, a target one past the limit", Bps(64, PatchTargetLimit + 1, {}),
       small, PatchError::TooLarge},
      {"BPS, actions past the target's end", Bps(64, 10, Num(10 << 2)), small,
       PatchError::Damaged},
      {"BPS, actions short of the target's end", Bps(64, 10, Num(4 << 2)),
       small, PatchError::Damaged},
      {"BPS, a SourceRead past the source's end", Bps(64, 100, Num(99 << 2)),
       small, PatchError::Damaged},
      {"BPS, a TargetRead past the patch's end",
       Bps(64, 10, Num(9 << 2 | 1) + Bytes{1, 2, 3}), small,
       PatchError::Damaged},
      {"BPS, a SourceCopy before the source's start",
       Bps(64, 10, Num(9 << 2 | 2) + Num(1 << 1 | 1)), small,
       PatchError::Damaged},
      {"BPS, a SourceCopy past the source's end",
       Bps(64, 10, Num(9 << 2 | 2) + Num(55 << 1)), small, PatchError::Damaged},
      {"BPS, a SourceCopy offset of 63 bits",
       Bps(64, 10, Num(9 << 2 | 2) + Num(Max)), small, PatchError::Damaged},
      {"BPS, a SourceCopy offset past 64 bits",
       Bps(64, 10, Num(9 << 2 | 2) + pastMax), small, PatchError::Damaged},
      {"BPS, a TargetCopy before any output",
       Bps(64, 10, Num(9 << 2 | 3) + Num(0)), small, PatchError::Damaged},
      {"BPS, a TargetCopy of bytes not yet written",
       Bps(64, 10, Num(3 << 2) + Num(5 << 2 | 3) + Num(4 << 1)), small,
       PatchError::Damaged},
      {"BPS, a TargetCopy before the target's start",
       Bps(64, 10, Num(3 << 2) + Num(5 << 2 | 3) + Num(1 << 1 | 1)), small,
       PatchError::Damaged},
      {"BPS, a TargetCopy overlapping what it writes",
       WithTargetCrc(Bps(64, 10, Num(0 << 2) + Num(8 << 2 | 3) + Num(0)),
                     Crc32Of(Bytes(10, 1))),
       small, PatchError::None, 10},

      // UPS for another base, or damaged.
      {"UPS, another base", ups, other, PatchError::WrongSource},
      {"UPS, a base of another size", ups, longer, PatchError::WrongSource},
      {"UPS, the base already patched", ups, edited,
       PatchError::AlreadyApplied},
      {"UPS, a byte changed", Changed(ups, 7), small, PatchError::PatchCrc},
      {"UPS, one byte cut", Cut(ups, ups.size() - 1), small,
       PatchError::PatchCrc},
      {"UPS, shorter than its least", Cut(ups, 17), small, PatchError::Damaged},
      {"UPS, the target's CRC32 wrong", WithTargetCrc(ups, 7), small,
       PatchError::TargetCrc},
      // Hostile UPS.
      {"UPS, a size past 64 bits",
       Framed(Text("UPS1") + Num(64) + pastMax, crc), small,
       PatchError::Damaged},
      {"UPS, a target of 1 GiB", Ups(64, 1ull << 30, {}), small,
       PatchError::TooLarge},
      {"UPS, a hunk with no end", Ups(64, 64, Num(0) + Bytes{1, 2, 3}), small,
       PatchError::Damaged},
      {"UPS, a skip past the end", Ups(64, 64, Num(65) + Bytes{0}), small,
       PatchError::Damaged},
      {"UPS, a skip past 64 bits", Ups(64, 64, pastMax + Bytes{0}), small,
       PatchError::Damaged},
      {"UPS, a skip of the largest number", Ups(64, 64, Num(Max) + Bytes{0}),
       small, PatchError::Damaged},
      {"UPS, bytes past the end", Ups(64, 64, Num(63) + Bytes{1, 1, 0}), small,
       PatchError::Damaged},
      {"UPS, a hunk after the one that ends the image",
       Ups(64, 64, Num(63) + Bytes{1, 0} + Num(0) + Bytes{0}), small,
       PatchError::Damaged},
      {"UPS, a hunk that ends the image",
       WithTargetCrc(Ups(64, 64, Num(63) + Bytes{0x41, 0}), Crc32Of([&] {
                       Bytes b = small;
                       b[63] ^= 0x41;
                       return b;
                     }())),
       small, PatchError::None, 64},

      // IPS: damaged, or truncating.
      {"IPS, no EOF", ipsRecord, small, PatchError::Damaged},
      {"IPS, a record's offset cut", Text("PATCH") + Bytes{0, 0}, small,
       PatchError::Damaged},
      {"IPS, a record's length cut", Text("PATCH") + Bytes{0, 0, 1, 0}, small,
       PatchError::Damaged},
      {"IPS, a record's bytes cut", Text("PATCH") + Bytes{0, 0, 1, 0, 5, 1, 2},
       small, PatchError::Damaged},
      {"IPS, a run cut", Text("PATCH") + Bytes{0, 0, 1, 0, 0, 0, 4}, small,
       PatchError::Damaged},
      {"IPS, a record at the offset that reads as EOF",
       Text("PATCH") + Bytes{0x45, 0x4F, 0x46, 0, 2, 7, 7} + Text("EOF"), small,
       PatchError::Damaged},
      {"IPS, one byte after EOF", ipsRecord + Text("EOF") + Bytes{0}, small,
       PatchError::Damaged},
      {"IPS, four bytes after EOF", ipsRecord + Text("EOF") + Bytes{0, 0, 0, 0},
       small, PatchError::Damaged},
      {"IPS, no records", Text("PATCHEOF"), small, PatchError::None, 64},
      {"IPS, truncating", ipsRecord + Text("EOF") + Bytes{0, 0, 32}, small,
       PatchError::None, 32},
      {"IPS, truncating to nothing", ipsRecord + Text("EOF") + Bytes{0, 0, 0},
       small, PatchError::None, 0},
      {"IPS, a size to cut to past the end",
       ipsRecord + Text("EOF") + Bytes{0, 1, 0}, small, PatchError::None, 64},
      {"IPS, an empty run past the end",
       Text("PATCH") + Bytes{0, 1, 0, 0, 0, 0, 0, 3} + Text("EOF"), small,
       PatchError::None, 64},
      {"IPS, the furthest record",
       Text("PATCH") + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF} + Bytes(0xFFFF, 3) +
           Text("EOF"),
       small, PatchError::None, 0xFFFFFF + 0xFFFF},
      {"IPS, the furthest run",
       Text("PATCH") + Bytes{0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 3} +
           Text("EOF"),
       small, PatchError::None, 0xFFFFFF + 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes made = {1, 2, 3};
    PatchInfo info;
    EXPECT_EQ(Apply(c.patch, c.base, made, info), c.expected);
    if (c.size.has_value()) {
      EXPECT_EQ(made.size(), *c.size);
    }
    // What needs no base is found without one.
    const bool ofPatch = c.expected == PatchError::Damaged ||
                         c.expected == PatchError::PatchCrc ||
                         c.expected == PatchError::TooLarge;
    EXPECT_EQ(ReadPatchInfo(c.patch, info),
              ofPatch ? c.expected : PatchError::None);
  }
}

}  // namespace
}  // namespace zt8
