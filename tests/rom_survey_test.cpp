// What a file is told to be from its bytes: the choice of its cartridge
// header, the title's characters, the checksum of every kind of size, the
// reach of the string table, and one pass over a file of any size.
#include "rom/rom_survey.h"

#include <gtest/gtest.h>

#include <numeric>

#include "rom/hash/parallel_digests.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A header at `offset`: the title, the map mode, and a checksum with its
// complement (a pair that makes 0xFFFF unless `complement` is given).
void PutHeader(Bytes& image, std::uint32_t offset, std::uint8_t mapMode,
               std::uint16_t checksum,
               std::optional<std::uint16_t> complement = std::nullopt,
               std::string_view title = "TEST") {
  std::uint8_t* h = image.data() + offset;
  std::fill(h, h + HeaderTitleSize, ' ');
  std::copy(title.begin(), title.end(), h);
  h[0x15] = mapMode;
  const std::uint16_t c = complement.value_or(~checksum & 0xFFFF);
  h[0x1C] = static_cast<std::uint8_t>(c);
  h[0x1D] = static_cast<std::uint8_t>(c >> 8);
  h[0x1E] = static_cast<std::uint8_t>(checksum);
  h[0x1F] = static_cast<std::uint8_t>(checksum >> 8);
}

std::optional<CartridgeHeader> Find(const Bytes& image) {
  return FindCartridgeHeader(image, image.size(), ImageChecksum(image));
}

constexpr std::uint32_t Lo = 0x7FC0, Hi = 0xFFC0, ExHi = 0x40FFC0;
constexpr std::size_t SmallImage = 0x20000, LargeImage = 0x420000;

TEST(CartridgeHeader, EachPlaceAloneIsFoundWithItsMapping) {
  const struct {
    std::size_t size;
    std::uint32_t offset;
    std::uint8_t mapMode;
    Mapping mapping;
  } cases[] = {
      {SmallImage, Lo, 0x20, Mapping::LoRom},
      {SmallImage, Lo, 0x30, Mapping::LoRom},
      {SmallImage, Hi, 0x21, Mapping::HiRom},
      {SmallImage, Hi, 0x31, Mapping::HiRom},
      {LargeImage, ExHi, 0x25, Mapping::ExHiRom},
      {LargeImage, ExHi, 0x35, Mapping::ExHiRom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Bytes image(c.size, 0x11);
    PutHeader(image, c.offset, c.mapMode, 0);
    // A matching pair adds 0xFF + 0xFF whatever it holds.
    PutHeader(image, c.offset, c.mapMode, ImageChecksum(image));
    const auto header = Find(image);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->offset, c.offset);
    EXPECT_EQ(header->mapping, c.mapping);
    EXPECT_EQ(header->mapMode, c.mapMode);
    EXPECT_EQ(header->title, "TEST");
    EXPECT_TRUE(header->checksumValid);
    EXPECT_EQ(header->computedChecksum, ImageChecksum(image));
  }
}

TEST(CartridgeHeader, ImplausibleCandidatesAreNoHeader) {
  Bytes image(SmallImage, 0);
  EXPECT_FALSE(Find(image)) << "all zero";
  // A checksum and complement that do not make 0xFFFF; a map mode of
  // another place (HiROM's at the LoROM place and the reverse).
  PutHeader(image, Hi, 0x21, 0x1234, 0x1234);
  PutHeader(image, Lo, 0x21, 0x1234);
  EXPECT_FALSE(Find(image));
  PutHeader(image, Hi, 0x20, 0x1234);
  EXPECT_FALSE(Find(image));
  // An image too short for the HiROM place.
  Bytes small(Hi + CartridgeHeaderSize - 1, 0);
  PutHeader(small, Lo, 0x20, 0);
  EXPECT_EQ(Find(small)->offset, Lo);
}

TEST(CartridgeHeader, AMatchingChecksumWinsThenThePlacesOrder) {
  // Both LoROM and HiROM are plausible; which one holds the computed
  // checksum decides, and without one the order ExHiROM, HiROM, LoROM.
  const auto choose = [](std::size_t size,
                         std::vector<std::pair<std::uint32_t, bool>> places) {
    Bytes image(size, 0x42);
    for (const auto& [offset, _] : places) {
      const std::uint8_t mode = offset == Lo   ? 0x20
                                : offset == Hi ? 0x21
                                               : 0x25;
      PutHeader(image, offset, mode, 0x0101);
    }
    const std::uint16_t sum = ImageChecksum(image);
    for (const auto& [offset, matches] : places) {
      const std::uint8_t mode = offset == Lo   ? 0x20
                                : offset == Hi ? 0x21
                                               : 0x25;
      PutHeader(image, offset, mode, matches ? sum : sum ^ 0x0F0F);
    }
    EXPECT_EQ(ImageChecksum(image), sum);
    const auto header = Find(image);
    return header ? std::pair{header->offset, header->checksumValid}
                  : std::pair{0u, false};
  };
  EXPECT_EQ(choose(SmallImage, {{Lo, true}, {Hi, false}}), std::pair(Lo, true));
  EXPECT_EQ(choose(SmallImage, {{Lo, false}, {Hi, true}}), std::pair(Hi, true));
  EXPECT_EQ(choose(SmallImage, {{Lo, false}, {Hi, false}}),
            std::pair(Hi, false));
  EXPECT_EQ(choose(SmallImage, {{Lo, true}, {Hi, true}}), std::pair(Hi, true));
  EXPECT_EQ(choose(LargeImage, {{Hi, false}, {ExHi, false}}),
            std::pair(ExHi, false));
  EXPECT_EQ(choose(LargeImage, {{Hi, true}, {ExHi, false}}),
            std::pair(Hi, true));
}

TEST(CartridgeHeader, FieldsAndAStaleChecksum) {
  Bytes image(SmallImage, 0);
  PutHeader(image, Hi, 0x31, 0xBEEF);
  const std::uint8_t fields[] = {0x02, 0x0C, 0x03, 0x01, 0x33, 0x02};
  std::copy(std::begin(fields), std::end(fields), image.begin() + Hi + 0x16);
  const auto header = Find(image);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->romType, 0x02);
  EXPECT_EQ(header->romSize, 0x0C);
  EXPECT_EQ(header->sramSize, 0x03);
  EXPECT_EQ(header->region, 0x01);
  EXPECT_EQ(header->maker, 0x33);
  EXPECT_EQ(header->version, 0x02);
  EXPECT_EQ(header->checksum, 0xBEEF);
  EXPECT_EQ(header->complement, 0x4110);
  EXPECT_NE(header->computedChecksum, 0xBEEF);
  EXPECT_FALSE(header->checksumValid);
}

TEST(CartridgeHeader, TitleBytes) {
  // Half-width katakana as code page 932 reads them (iconv the oracle);
  // bytes that are no character as [XX]; trailing spaces cut, inner ones
  // kept.
  const std::string kana = "\xBB\xDD\xCC\xDF\xD9\xA1\xDF";
  const std::string raw =
      "A b~" + kana + std::string("\x00\x7F\x80\xA0\xE0", 5) + "  ";
  ASSERT_EQ(raw.size(), 18u);
  std::string title = raw + "   ";
  const ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(title.data()),
                       HeaderTitleSize);
  EXPECT_EQ(DecodeHeaderTitle(bytes),
            "A b~" + test::Utf8FromCp932(kana) + "[00][7F][80][A0][E0]");
  EXPECT_EQ(test::Utf8FromCp932(kana), "ｻﾝﾌﾟﾙ｡ﾟ");
  title.assign(HeaderTitleSize, ' ');
  EXPECT_EQ(DecodeHeaderTitle(
                ByteSpan(reinterpret_cast<const std::uint8_t*>(title.data()),
                         HeaderTitleSize)),
            "");
}

TEST(Checksum, PowersOfTwoCountEachByteOnceOthersMirrorTheirTop) {
  // Small images worked out by hand: the part above the largest power of
  // two is summed by the same rule and repeated up to that power.
  const struct {
    Bytes image;
    std::uint32_t sum;
  } cases[] = {
      {{}, 0},
      {{9}, 9},
      {{1, 2}, 3},
      {{1, 2, 3}, 1 + 2 + 2 * 3},
      {{1, 2, 3, 4, 5}, 10 + 4 * 5},
      {{1, 2, 3, 4, 5, 6}, 10 + 2 * (5 + 6)},
      {{1, 2, 3, 4, 5, 6, 7}, 10 + 5 + 6 + 2 * 7},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 36 + 2 * (9 + 10 + 11 + 12)},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 36 + 2 * (9 + 10 + 2 * 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image.size());
    EXPECT_EQ(ImageChecksum(c.image), c.sum);
    // The same fed in pieces of one byte.
    MirroredSum sum(c.image.size());
    for (std::size_t i = 0; i < c.image.size(); ++i) {
      sum.Add(i, ByteSpan(c.image.data() + i, 1));
    }
    EXPECT_EQ(sum.Value(), c.sum);
  }
}

TEST(Checksum, TheSampleImagesOfEveryLayoutAndAnOddSize) {
  // The sample builder sums its images its own way (a 6 MiB image's last
  // 2 MiB twice); the copier header is no part of the sum.
  for (const auto layout :
       {sample::RomLayout::Plain4MiB, sample::RomLayout::Headered4MiB,
        sample::RomLayout::Plain6MiB}) {
    const Bytes file = sample::BuildSampleRom({.layout = layout});
    const std::uint32_t skip = HasCopierHeader(file.size()) ? 512 : 0;
    RomInfo info;
    RomError dump = RomError::None;
    SurveyRom(file, info, dump);
    EXPECT_EQ(info.computedChecksum, sample::SampleChecksum(file, skip));
    ASSERT_TRUE(info.header);
    EXPECT_TRUE(info.header->checksumValid);
  }
  // 4 MiB + 2 MiB + 1 MiB: the 3 MiB above 4 MiB are 2 MiB once and their
  // last 1 MiB twice, to fill 4 MiB.
  Bytes odd(0x700000);
  for (std::size_t i = 0; i < odd.size(); ++i) {
    odd[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
  }
  const auto sum = [&](std::size_t from, std::size_t to) {
    return std::accumulate(odd.begin() + static_cast<std::ptrdiff_t>(from),
                           odd.begin() + static_cast<std::ptrdiff_t>(to),
                           std::uint64_t{0});
  };
  EXPECT_EQ(ImageChecksum(odd),
            static_cast<std::uint16_t>(sum(0, 0x600000) +
                                       2 * sum(0x600000, 0x700000)));
}

TEST(StringTable, CountsTheStringsThatEndInsideTheFile) {
  const Bytes file = sample::BuildSampleRom({});
  sample::RomBuilder builder(sample::RomLayout::Plain4MiB);
  builder.bytes() = file;
  std::vector<std::vector<std::uint8_t>> strings(FixedStringCount, {0x10});
  const std::size_t tableSize = builder.PutStrings(strings);
  const auto extentOf = [](ByteSpan image) {
    StringTableCounter counter;
    counter.Add(0, image);
    return counter.Extent();
  };
  const ByteSpan image(builder.bytes());
  const StringTableExtent whole = extentOf(image);
  EXPECT_EQ(whole.count, FixedStringCount);
  EXPECT_EQ(whole.end, FixedStringTableOffset + tableSize);
  // Cut inside the last string, on its terminator, and before the table.
  const auto cutAt = [&](std::size_t size) {
    return extentOf(image.first(size));
  };
  EXPECT_EQ(cutAt(FixedStringTableOffset + tableSize - 1).count,
            FixedStringCount - 1);
  EXPECT_FALSE(cutAt(FixedStringTableOffset + tableSize - 1).end);
  EXPECT_EQ(cutAt(FixedStringTableOffset + tableSize).count, FixedStringCount);
  EXPECT_EQ(cutAt(FixedStringTableOffset + 2).count, 1u);
  EXPECT_EQ(cutAt(FixedStringTableOffset).count, 0u);
  EXPECT_EQ(cutAt(1000).count, 0u);
}

TEST(Survey, OnePassOverAFileOfAnySize) {
  // Larger than the part kept whole, with a copier header: read in pieces.
  Bytes file(15 * 1024 * 1024 + 3 * 1024 + 512);
  for (std::size_t i = 0; i < file.size(); ++i) {
    file[i] = static_cast<std::uint8_t>(i ^ i >> 9);
  }
  ASSERT_TRUE(HasCopierHeader(file.size()));
  const ByteSpan image = ByteSpan(file).subspan(512);
  PutHeader(file, 512 + Hi, 0x21, 0);
  PutHeader(file, 512 + Hi, 0x21, ImageChecksum(image));
  MemoryFileSystem files;
  files.AddImage("large.bin", MemoryImage::Of(file));
  RomInfo info;
  RomError dump = RomError::None;
  ASSERT_TRUE(SurveyRom(*files.OpenExclusive("large.bin"), info, dump));
  EXPECT_EQ(info.size, file.size());
  EXPECT_FALSE(info.accepted);
  EXPECT_EQ(info.layout, ImageLayout::None);
  EXPECT_TRUE(info.copierHeader);
  EXPECT_EQ(dump, RomError::WrongSize);
  hash::DigestSet whole, behind;
  const hash::DigestJob jobs[] = {{&whole, file}, {&behind, image}};
  hash::ParallelDigests(jobs, nullptr).Wait();
  EXPECT_EQ(info.fileDigests, whole.Final());
  EXPECT_EQ(info.romDigests, behind.Final());
  EXPECT_EQ(info.computedChecksum, ImageChecksum(image));
  ASSERT_TRUE(info.header);
  EXPECT_EQ(info.header->offset, Hi) << info.header->title;
  EXPECT_TRUE(info.header->checksumValid);

  // A read that fails (the first, one of the kept part, the last piece):
  // the file could not be read.
  for (const int failing : {0, 5, 14}) {
    files.SetFaults("large.bin", {.failRead = failing});
    EXPECT_FALSE(SurveyRom(*files.OpenExclusive("large.bin"), info, dump))
        << failing;
  }
}

// The browser works out SHA-1 and SHA-256 itself and gives them with the
// file: the survey takes those of the whole file (from 0) and of the image
// behind a copier header (from 512) as they are given, works out the rest,
// and ignores a digest of another start or of the wrong size.
TEST(Survey, DigestsTheFileSystemKnowsAreTakenAsGiven) {
  struct Given {
    const char* algorithm;
    std::uint64_t from;
    std::size_t size;
  };
  const std::vector<std::uint8_t> marked(32, 0xAB);
  const struct {
    std::size_t fileSize;
    std::vector<Given> given;
    // Which of the file's and the image's SHA-1 and SHA-256 are the given
    // ones: file sha1, file sha256, image sha1, image sha256.
    std::array<bool, 4> taken;
  } cases[] = {
      {3 * 1024 + 512,
       {{"sha1", 0, 20}, {"sha256", 512, 32}},
       {true, false, false, true}},
      {3 * 1024 + 512,
       {{"sha256", 0, 32}, {"sha1", 512, 20}},
       {false, true, true, false}},
      // No copier header: the image's digests are the file's.
      {4 * 1024,
       {{"sha256", 0, 32}, {"sha1", 512, 20}},
       {false, true, false, true}},
      {3 * 1024 + 512,
       {{"sha1", 100, 20}, {"sha256", 0, 20}, {"md5", 0, 16}},
       {false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileSize);
    Bytes file(c.fileSize);
    for (std::size_t i = 0; i < file.size(); ++i) {
      file[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    }
    MemoryImage image = MemoryImage::Of(file);
    for (const Given& g : c.given) {
      image.AddKnownDigest(g.algorithm, g.from,
                           Bytes(marked.begin(), marked.begin() + g.size));
    }
    MemoryFileSystem files;
    files.AddImage("rom", std::move(image));
    RomInfo info;
    RomError dump = RomError::None;
    ASSERT_TRUE(SurveyRom(*files.OpenExclusive("rom"), info, dump));

    RomInfo computed;
    SurveyRom(file, computed, dump);
    const Digests* sets[] = {&info.fileDigests, &info.romDigests};
    const Digests* worked[] = {&computed.fileDigests, &computed.romDigests};
    for (int set = 0; set < 2; ++set) {
      SCOPED_TRACE(set);
      EXPECT_EQ(sets[set]->crc32, worked[set]->crc32);
      EXPECT_EQ(sets[set]->md5, worked[set]->md5);
      const auto sha1 = sets[set]->sha1;
      const auto sha256 = sets[set]->sha256;
      EXPECT_EQ(sha1 == worked[set]->sha1, !c.taken[set * 2]);
      EXPECT_EQ(std::equal(sha1.begin(), sha1.end(), marked.begin()),
                c.taken[set * 2]);
      EXPECT_EQ(sha256 == worked[set]->sha256, !c.taken[set * 2 + 1]);
      EXPECT_EQ(std::equal(sha256.begin(), sha256.end(), marked.begin()),
                c.taken[set * 2 + 1]);
    }
  }
}

TEST(Survey, TheDumpCheckIsTheDumpsOwnSteps) {
  const Bytes good = sample::BuildSampleRom({});
  EXPECT_EQ(CheckDump(good), RomError::None);
  EXPECT_EQ(CheckDump(ByteSpan(good).first(good.size() - 1)),
            RomError::WrongSize);
  Bytes badName = good;
  badName[MonsterTableOffset] = 0xBF;  // monster 0 names string 959
  badName[MonsterTableOffset + 1] = 0x03;
  EXPECT_EQ(CheckDump(badName), RomError::NoSuchFixedString);
  RomInfo info;
  RomError dump = RomError::None;
  SurveyRom(badName, info, dump);
  EXPECT_EQ(dump, RomError::NoSuchFixedString);
  SurveyRom(Bytes(100), info, dump);
  EXPECT_EQ(dump, RomError::WrongSize);
  EXPECT_EQ(info.size, 100u);
  EXPECT_FALSE(info.header);
}

}  // namespace
}  // namespace zt8
