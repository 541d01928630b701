// Finding fixed strings by number and decoding them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#ifndef _WIN32
#include <pthread.h>
#include <sys/mman.h>
#endif

#include "rom/char_table.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using Codes = std::vector<std::uint8_t>;
using sample::RomBuilder;
using sample::RomLayout;

// A ROM image in memory whose string table is `strings`, then zeros (or the
// raw bytes `tail` in place of the whole table).
class FixedStringsTest : public ::testing::Test {
 protected:
  void Open(std::vector<std::uint8_t> image, FileFaults faults = {},
            std::uint32_t headerOffset = 0) {
    test::AttachImage(rom, files, std::move(image), headerOffset, faults);
  }
  void OpenWithStrings(const std::vector<Codes>& strings,
                       RomLayout layout = RomLayout::Plain4MiB) {
    RomBuilder builder(layout);
    builder.PutStrings(strings);
    Open(std::move(builder.bytes()), {}, builder.headerOffset());
  }
  std::string Lookup(std::uint16_t n) {
    Name out;
    out.fill('\x7F');  // a stale buffer: the result must be terminated
    error = LookupFixedString(rom, out, n);
    ok = error == RomError::None;
    return ok ? std::string(out.data()) : std::string();
  }

  MemoryFileSystem files;  // before `rom`, whose file is one of them
  RomImage rom;
  RomError error = RomError::None;
  bool ok = false;
};

// `count` times the code-page-932 text of one character.
std::string Repeat(const char* utf8, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += test::Cp932(utf8);
  return text;
}

std::vector<Codes> NumberedStrings(std::size_t count) {
  // String n is the digit codes of n in full-width digits (codes 0x87..0x90).
  std::vector<Codes> strings;
  for (std::size_t n = 0; n < count; ++n) {
    Codes codes;
    for (char digit : std::to_string(n)) {
      codes.push_back(static_cast<std::uint8_t>(0x87 + (digit - '0')));
    }
    strings.push_back(codes);
  }
  return strings;
}

TEST_F(FixedStringsTest, FindsFirstAndLastStringsAndRefusesPastTheEnd) {
  OpenWithStrings(NumberedStrings(FixedStringCount));
  EXPECT_EQ(Lookup(0), test::Cp932("０"));
  EXPECT_EQ(Lookup(958), test::Cp932("９５８"));
  EXPECT_EQ(Lookup(477), test::Cp932("４７７"));
  EXPECT_EQ(Lookup(959), "");
  EXPECT_EQ(error, RomError::NoSuchFixedString);
  EXPECT_EQ(Lookup(0xFFFF), "");
  EXPECT_EQ(error, RomError::NoSuchFixedString);
}

TEST_F(FixedStringsTest, NumberAboveLastIsRefusedWithoutReading) {
  OpenWithStrings(NumberedStrings(FixedStringCount));
  Lookup(959);
  EXPECT_EQ(files.CountsOf(test::kRomName).reads, 0);
}

// What was kept can be let go between lookups: the table is then read
// again, with the same strings.
TEST_F(FixedStringsTest, DroppedCachesAreReadAgainAlike) {
  OpenWithStrings(NumberedStrings(FixedStringCount));
  EXPECT_EQ(Lookup(958), test::Cp932("９５８"));
  const int reads = files.CountsOf(test::kRomName).reads;
  EXPECT_EQ(Lookup(3), test::Cp932("３"));
  EXPECT_EQ(files.CountsOf(test::kRomName).reads, reads);
  rom.DropCaches();
  EXPECT_EQ(Lookup(3), test::Cp932("３"));
  EXPECT_EQ(Lookup(958), test::Cp932("９５８"));
  EXPECT_GT(files.CountsOf(test::kRomName).reads, reads);
}

TEST_F(FixedStringsTest, DecodesCodesThroughTheCharacterTable) {
  const struct {
    Codes codes;
    std::string expected;
  } cases[] = {
      {{0x43, 0x44}, "\x83\x41\x83\x43"},  // ア イ
      {{}, ""},                            // only the terminator
      {{0x80}, "[80]"},
      {{0x00, 0x12}, "[00]" + test::Cp932("き")},  // 0x00 does not end it
      {{0xC9, 0x01, 0xFF}, test::Cp932("が　") + "[FF]"},
  };
  std::vector<Codes> strings;
  for (const auto& c : cases) strings.push_back(c.codes);
  OpenWithStrings(strings);
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    EXPECT_EQ(Lookup(static_cast<std::uint16_t>(n)), cases[n].expected) << n;
    EXPECT_TRUE(ok);
  }
}

TEST_F(FixedStringsTest, OverlongTextIsCutAfterTheLastWholeCharacter) {
  const Codes sixteenKana(16, 0x0C);    // 32 bytes of あ
  Codes kanaThenPlaceholder(14, 0x0C);  // 28 bytes ...
  kanaThenPlaceholder.push_back(0x80);  // ... + 4 does not fit
  kanaThenPlaceholder.push_back(0x0D);  // nor does what follows
  Codes placeholders(8, 0xB0);          // 32 bytes of [B0]
  Codes exact(15, 0x0C);                // 30 bytes ...
  OpenWithStrings(
      {sixteenKana, kanaThenPlaceholder, placeholders, exact, {0x43}});
  const std::string fifteen = Repeat("あ", 15);
  EXPECT_EQ(Lookup(0), fifteen);
  EXPECT_EQ(Lookup(1), fifteen.substr(0, 28));
  EXPECT_EQ(Lookup(2), "[B0][B0][B0][B0][B0][B0][B0]");
  EXPECT_EQ(Lookup(3), fifteen);
  // The rest of each overlong string was still read past: the next string
  // is found where it is.
  EXPECT_EQ(Lookup(4), test::Cp932("ア"));
}

TEST_F(FixedStringsTest, TableRunningOffTheEndOfTheFileFails) {
  // Four strings end exactly at the end of the file; a fifth has no
  // terminator and string 6 does not exist at all.
  RomBuilder builder(RomLayout::Plain4MiB);
  auto& bytes = builder.bytes();
  const std::size_t table = FixedStringTableOffset;
  std::fill(bytes.begin() + table, bytes.end(), 0x0C);
  const std::size_t size = bytes.size();
  for (std::size_t at : {table + 10, table + 20, size - 30, size - 1}) {
    bytes[at] = StringTerminator;
  }
  Open(bytes);
  EXPECT_EQ(Lookup(3), Repeat("あ", 15));
  EXPECT_TRUE(ok);
  EXPECT_EQ(Lookup(4), "");
  EXPECT_EQ(error, RomError::FixedStringReadFailed);
  EXPECT_EQ(Lookup(958), "");
  EXPECT_EQ(error, RomError::FixedStringReadFailed);
  // Earlier strings are still found after the failure.
  EXPECT_EQ(Lookup(1), Repeat("あ", 9));
}

TEST_F(FixedStringsTest, ReadAndPositioningFailuresAreToldApart) {
  RomBuilder builder(RomLayout::Plain4MiB);
  builder.PutStrings(NumberedStrings(FixedStringCount));
  Open(builder.bytes(), {.failSeek = -1, .failRead = 0});
  EXPECT_EQ(Lookup(5), "");
  EXPECT_EQ(error, RomError::FixedStringReadFailed);

  Open(builder.bytes(), {.failSeek = 0});
  EXPECT_EQ(Lookup(5), "");
  EXPECT_EQ(error, RomError::PositioningFailed);
}

TEST_F(FixedStringsTest, HeaderShiftsTheTable) {
  OpenWithStrings(NumberedStrings(FixedStringCount), RomLayout::Headered4MiB);
  EXPECT_EQ(rom.HeaderOffset(), 512u);
  EXPECT_EQ(Lookup(958), test::Cp932("９５８"));
}

// A literal scan from the table's first byte, one byte at a time, as the
// result of every lookup must be.
std::string RescanLookup(const std::vector<std::uint8_t>& image,
                         std::uint16_t n, bool& found) {
  std::size_t at = FixedStringTableOffset;
  for (std::uint16_t seen = 0; seen < n; ++at) {
    if (at >= image.size()) return found = false, "";
    if (image[at] == StringTerminator) ++seen;
  }
  std::string text;
  bool full = false;
  for (;; ++at) {
    if (at >= image.size()) return found = false, "";
    if (image[at] == StringTerminator) break;
    const std::string_view piece = DecodeChar(image[at]);
    full = full || text.size() + piece.size() > 31;
    if (!full) text += piece;
  }
  found = true;
  return text;
}

TEST_F(FixedStringsTest, AgreesWithAFreshScanOnNoise) {
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    std::vector<std::uint8_t> image(
        sample::RomBuilder(RomLayout::Plain4MiB).bytes());
    // Dense terminators in some rounds, rare ones in others.
    const unsigned spread = round % 2 == 0 ? 40 : 400;
    for (std::size_t at = FixedStringTableOffset; at < image.size(); ++at) {
      const unsigned roll = random() % spread;
      image[at] =
          roll == 0 ? StringTerminator : static_cast<std::uint8_t>(random());
    }
    Open(image);
    for (int lookup = 0; lookup < 200; ++lookup) {
      const auto n = static_cast<std::uint16_t>(random() % FixedStringCount);
      bool found = false;
      const std::string expected = RescanLookup(image, n, found);
      EXPECT_EQ(Lookup(n), expected) << "round " << round << " n " << n;
      EXPECT_EQ(ok, found) << "round " << round << " n " << n;
    }
  }
}

#ifndef _WIN32
// Runs `work` on a thread whose stack is `size` bytes with a wide
// inaccessible gap below it, so that running past the stack faults at once
// instead of landing in other memory. False when the thread cannot be made.
bool RunOnStackOf(std::size_t size, void (*work)()) {
  const std::size_t gap = 1 << 20;
  void* region =
      mmap(nullptr, gap + size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return false;
  char* stack = static_cast<char*>(region) + gap;
  bool ran = mprotect(stack, size, PROT_READ | PROT_WRITE) == 0;
  pthread_attr_t attributes;
  ran = ran && pthread_attr_init(&attributes) == 0;
  if (ran) {
    struct Job {
      void (*work)();
    } job{work};
    pthread_t thread;
    ran = pthread_attr_setstack(&attributes, stack, size) == 0 &&
          pthread_create(
              &thread, &attributes,
              [](void* arg) -> void* {
                static_cast<Job*>(arg)->work();
                return nullptr;
              },
              &job) == 0 &&
          pthread_join(thread, nullptr) == 0;
    pthread_attr_destroy(&attributes);
  }
  munmap(region, gap + size);
  return ran;
}

// The browser page may have a stack of only 64 KiB (newer Emscripten
// releases give it no more): the lookups of a run, over a table that must
// be read in more than one chunk, fit in one that small. In a child
// process, since overrunning the stack kills it.
TEST(FixedStringsStackTest, LookupsRunOnA64KiBStack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool ran = RunOnStackOf(64 * 1024, [] {
          MemoryFileSystem files;
          RomImage rom;
          test::AttachImage(rom, files,
                            sample::BuildSampleRom({.worstCase = true}), 0);
          Name name{};
          const bool found =
              LookupFixedString(rom, name, FixedStringCount - 1) ==
                  RomError::None &&
              LookupFixedString(rom, name, 0) == RomError::None;
          std::_Exit(found ? 0 : 3);
        });
        std::_Exit(ran ? 4 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace zt8
