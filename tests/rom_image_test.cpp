// Opening a ROM image: which files are accepted, and where their data is.
// (What the user is told about a refused file is the run's: see
// run_sequence_test.cpp.)
#include "rom/rom_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/native_file_system.h"
#include "rom/item_record.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sample::RomLayout;
namespace fs = std::filesystem;

// Runs RomImage against real files on disk: each test makes files in the scratch directory, opens
// them exclusively through the native file system, and checks the resulting RomError, header
// offset or bytes read. Tests that need only a file of some length use SizedFile; the one that
// reads data back builds a sample image.
class RomImageTest : public ::testing::Test {
 protected:
  RomError Open(const std::string& path) {
    return rom.Open(disk.OpenExclusive(path));
  }
  std::string SizedFile(std::uint64_t size) {
    const std::string path = dir / ("rom-" + std::to_string(size) + ".smc");
    WriteBytes(path, {});
    // Resizing needs an existing file, hence the empty write first; the added length reads as
    // zeros.
    fs::resize_file(path, size);
    return path;
  }
  static void WriteBytes(const std::string& path,
                         const std::vector<std::uint8_t>& bytes) {
    test::WriteBytes(path, bytes);
  }
  test::ScratchDir dir;
  NativeFileSystem disk;
  RomImage rom;
};

TEST_F(RomImageTest, AcceptedSizesAndWhereTheirDataStarts) {
  const struct {
    RomLayout layout;
    std::uint64_t size;
    std::uint32_t headerOffset;
  } cases[] = {{RomLayout::Plain4MiB, 4194304, 0},
               {RomLayout::Headered4MiB, 4194816, 512},
               {RomLayout::Plain6MiB, 6291456, 0}};
  std::array<std::uint8_t, ItemRecordSize> first{}, last{};
  // One record counts up from 1 and the other down from 0xF0, so a swapped record or a read
  // shifted by a byte shows.
  for (std::size_t i = 0; i < first.size(); ++i) {
    first[i] = static_cast<std::uint8_t>(i + 1);
    last[i] = static_cast<std::uint8_t>(0xF0 - i);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    sample::RomBuilder builder(c.layout);
    builder.PutItem(0, first);
    builder.PutItem(228, last);
    const std::string path = dir / "image.smc";
    WriteBytes(path, builder.bytes());
    ASSERT_EQ(fs::file_size(path), c.size);

    // A fresh image per layout: its exclusive hold ends with the pass, before the next one
    // rewrites the same path.
    RomImage image;
    ASSERT_EQ(image.Open(disk.OpenExclusive(path)), RomError::None);
    EXPECT_EQ(image.HeaderOffset(), c.headerOffset);
    for (auto [record, expected] : {std::pair{0u, first}, {228u, last}}) {
      std::array<std::uint8_t, ItemRecordSize> read{};
      std::size_t got = 0;
      // The position leaves out the copier header. Record 228 is sought at ItemTableOffset + 4332
      // in all three layouts, though in the headered file its bytes lie 512 further on.
      ASSERT_TRUE(image.Seek(ItemTableOffset + 19 * record));
      ASSERT_TRUE(image.Read(read.data(), read.size(), got));
      EXPECT_EQ(got, read.size());
      EXPECT_EQ(read, expected) << "record " << record;
    }
  }
}

TEST_F(RomImageTest, EveryOtherSizeIsRefusedAndTheFileClosed) {
  // Mostly one byte either side of an accepted size. The last has 0x400000 in its low 32 bits, so
  // a size cut to 32 bits would pass for 4 MiB.
  for (std::uint64_t size :
       {0ull, 1ull, 4194303ull, 4194305ull, 4194815ull, 4194817ull, 6291455ull,
        6291457ull, 6291968ull /* 6 MiB with a header */, 8388608ull,
        0x100400000ull /* 4 GiB + 4 MiB */}) {
    SCOPED_TRACE(size);
    const std::string path = SizedFile(size);
    EXPECT_EQ(Open(path), RomError::WrongSize);
    EXPECT_FALSE(rom.IsOpen());
    // Closed: it can be opened exclusively again at once.
    EXPECT_NE(disk.OpenExclusive(path), nullptr);
    fs::remove(path);
  }
}

TEST_F(RomImageTest, FilesThatCannotBeOpened) {
  const std::string held = SizedFile(PlainRomSize);
  // Must outlive the loop, since the third path is refused only while this handle holds it.
  const std::unique_ptr<File> holder = disk.OpenExclusive(held);
  ASSERT_NE(holder, nullptr);
  for (const std::string& path :
       {dir / "missing.smc", dir.path().string(), held}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(disk.OpenExclusive(path), nullptr);
  }
}

TEST_F(RomImageTest, ReadOnlyFileIsRefused) {
  // Root bypasses permission bits, so the refusal could not be seen.
  if (test::RunningAsRoot()) {
    GTEST_SKIP() << "root may open a read-only file for writing";
  }
  // An accepted size, which leaves the permissions as the reason for refusal.
  const std::string path = SizedFile(PlainRomSize);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read |
                            fs::perms::others_read);
  EXPECT_EQ(disk.OpenExclusive(path), nullptr);
}

}  // namespace
}  // namespace zt8
