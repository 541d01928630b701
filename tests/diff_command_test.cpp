// zt8dump diff as the run sees it: where its summary goes. (Its results
// against Python's oracles: diff/check_diff.py.)
#include "app/diff_command.h"

#include <gtest/gtest.h>

#include "app/run_sequence.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

TEST(DiffCommandTest, WithoutStandardOutputThePageIsWrittenAndTheTotalsShown) {
  MemoryFileSystem files;
  std::vector<std::uint8_t> bytes = sample::BuildSampleRom({});
  files.AddImage("old.smc", MemoryImage::Of(bytes));
  bytes[0x20000 + 10] ^= 0xFF;  // monster 0's agility
  files.AddImage("new.smc", MemoryImage::Of(bytes));
  files.AddFolder("out");
  files.AddFolder("reference");

  // With standard output: the summary there, and no file.
  test::RecordingUserInterface printing;
  EXPECT_EQ(RunProgram(files, printing, {"diff", "old.smc", "new.smc"}), 1);
  ASSERT_EQ(printing.printed.size(), 1u);
  const std::string summary = printing.printed[0];
  EXPECT_TRUE(printing.usage.empty());
  EXPECT_TRUE(test::Created(files).empty());

  // The page the option asks for, as the reference.
  EXPECT_EQ(RunProgram(files, printing,
                       {"diff", "--format", "html", "-o", "reference",
                        "old.smc", "new.smc"}),
            1);
  const std::string page =
      files.files().at(files.Join("reference", DiffHtmlName));

  for (const std::string& folder : {std::string(), std::string("out")}) {
    SCOPED_TRACE(folder);
    test::RecordingUserInterface user;
    user.hasOutput = false;
    std::vector<std::string> args{"diff", "old.smc", "new.smc"};
    if (!folder.empty()) args.insert(args.begin() + 1, {"-o", folder});
    EXPECT_EQ(RunProgram(files, user, args), 1);
    const std::string path = files.Join(folder, DiffHtmlName);
    ASSERT_EQ(files.files().count(path), 1u);
    EXPECT_EQ(files.files().at(path), page);
    // The box: the summary's totals and hashes, then where the page is.
    ASSERT_EQ(user.usage.size(), 1u);
    const std::size_t totals = summary.find("totals: ");
    ASSERT_NE(totals, std::string::npos);
    EXPECT_EQ(user.usage[0], summary.substr(totals) + path + "\n");
    EXPECT_TRUE(user.printed.empty());
  }
}

}  // namespace
}  // namespace zt8
