// zt8dump info as the run sees it: how the first argument chooses it, its
// usage errors, the files it cannot read, and that it writes nothing.
// (Its reports against Python's oracles: info/check_info.py.)
#include "app/info_command.h"

#include <gtest/gtest.h>

#include "app/info_notes.h"
#include "app/messages.h"
#include "app/run_sequence.h"
#include "rom/rom_survey.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

class InfoCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.AddImage(rom, MemoryImage::Of(sample::BuildSampleRom({})));
  }
  int Run(const std::vector<std::string>& args) {
    user.usage.clear();
    user.shown.clear();
    return RunProgram(files, user, args);
  }
  std::string Shown() const {
    std::string all;
    for (const std::string& text : user.usage) all += text;
    return all;
  }

  MemoryFileSystem files;
  test::RecordingUserInterface user;
  std::string rom = "sample.smc";
  std::string missing = "missing.smc";
};

TEST_F(InfoCommandTest, TheFirstArgumentChoosesTheCommand) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string shows;  // a piece of what is shown
  } cases[] = {
      {{"info", rom}, 0, "header.title:"},
      {{"info", "--json", rom}, 0, "\"romHashes\": {"},
      {{"info"}, 2, "usage: zt8dump info [--json] [--base ROM] ROM..."},
      {{"info", "--json"}, 2, "usage: zt8dump info"},
      {{"info", "--frob", rom}, 2, "usage: zt8dump info"},
      // The first argument not expected is named alone, as given.
      {{"info", "--bogus", "--other", rom},
       2,
       "zt8dump info: The following argument was not expected: --bogus\n"},
      {{"info", "--help"}, 0, "--json"},
      {{"info", "--", "--json"}, 1, "zt8dump: --json: "},
      {{"info", missing},
       1,
       "zt8dump: " + missing + ": " +
           std::string(messages::kOpenFailed.utf8Text) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_NE(Shown().find(c.shows), std::string::npos) << Shown();
    EXPECT_TRUE(user.shown.empty());
  }
  // Not first, or after "--", "info" is the dump's ROM.
  for (const auto& args :
       {std::vector<std::string>{"--", "info"},
        std::vector<std::string>{"--format", "csv", "info"}}) {
    EXPECT_EQ(Run(args), 1);
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].caption, messages::kOpenFailed.caption);
  }
  EXPECT_TRUE(test::Created(files).empty());
}

TEST_F(InfoCommandTest, AFileThatCannotBeReadIsNamedAndTheOthersReported) {
  EXPECT_EQ(Run({"info", "--json", rom, missing, rom}), 1);
  // The report in one piece (one message box on Windows), then the line of
  // the file that could not be opened.
  ASSERT_EQ(user.usage.size(), 2u);
  EXPECT_EQ(user.usage[0].front(), '[');
  EXPECT_EQ(user.usage[0].find(missing), std::string::npos);
  EXPECT_EQ(user.usage[1], "zt8dump: " + missing + ": " +
                               std::string(messages::kOpenFailed.utf8Text) +
                               "\n");

  // A read that fails part-way is told apart from a file that is missing.
  files.SetFaults(rom, {.failRead = 3});
  EXPECT_EQ(Run({"info", rom}), 1);
  ASSERT_EQ(user.usage.size(), 1u);
  EXPECT_EQ(user.usage[0], "zt8dump: " + rom + ": " +
                               std::string(info_notes::kReadFailed) + "\n");
  // Nothing was written, and the file was closed each time.
  EXPECT_TRUE(test::Created(files).empty());
  EXPECT_TRUE(files.misuses().empty());
  EXPECT_FALSE(files.IsOpen(rom));
}

TEST_F(InfoCommandTest, TheDumpBlockAndTheNotesOfAFile) {
  RomInfo info;
  RomError dump = RomError::None;
  const std::vector<std::uint8_t> stale =
      sample::BuildSampleRom({.layout = sample::RomLayout::Headered4MiB,
                              .header = sample::SampleHeader::StaleChecksum});
  SurveyRom(stale, info, dump);
  EXPECT_EQ(NotesFor(info),
            (std::vector<std::string_view>{info_notes::kChecksumMismatch,
                                           info_notes::kCopierHeader}));
  const DumpOutcome outcome = DumpOutcomeFor(RomError::FixedStringReadFailed);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.caption, messages::kFixedStringReadFailed.utf8Caption);
  EXPECT_EQ(outcome.text, messages::kFixedStringReadFailed.utf8Text);
  EXPECT_TRUE(DumpOutcomeFor(RomError::None).ok);

  const std::vector<std::uint8_t> odd(1000);
  SurveyRom(odd, info, dump);
  EXPECT_EQ(NotesFor(info),
            (std::vector<std::string_view>{info_notes::kSizeRefused,
                                           info_notes::kNoHeader}));
}

}  // namespace
}  // namespace zt8
