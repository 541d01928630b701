// One whole run: the file choice, the order of the reports, the closing
// message, and the ROM left as it was.
#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/messages.h"
#include "platform/native_files.h"
#include "report/item_report.h"
#include "report/monster_report.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

namespace fs = std::filesystem;

class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.reportDir = dir.path();
    romPath = dir / "sample rom.smc";
    test::WriteBytes(romPath, sample::BuildSampleRom({}));
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& m : platform.shown) captions.push_back(m.caption);
    return captions;
  }
  bool ReportExists(const char* name) const {
    return fs::exists(dir.path() / name);
  }

  test::ScratchDir dir;
  test::RecordingPlatform platform;
  std::string romPath;
};

TEST_F(RunSequenceTest, RefusedChoiceShowsItsMessageAndWritesNothing) {
  EXPECT_FALSE(RunSequence(platform));
  EXPECT_EQ(platform.initialFileName, "*.smc;*.fig");
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, messages::kNoFileChosen.text);
  EXPECT_EQ(platform.shown[0].caption, messages::kNoFileChosen.caption);
  EXPECT_EQ(platform.shown[0].icon, MessageIcon::Error);
  EXPECT_TRUE(platform.created.empty());
}

TEST_F(RunSequenceTest, UnopenableOrWrongSizedRomTouchesNoReport) {
  const std::string shortRom = dir / "short.smc";
  test::WriteBytes(shortRom, std::vector<std::uint8_t>(1000));
  for (const auto& [path, message] :
       {std::pair{dir / "missing.smc", &messages::kOpenFailed},
        {shortRom, &messages::kWrongSize}}) {
    platform.shown.clear();
    platform.answer = path;
    EXPECT_FALSE(RunSequence(platform));
    ASSERT_EQ(platform.shown.size(), 1u);
    EXPECT_EQ(platform.shown[0].caption, message->caption);
    EXPECT_TRUE(platform.created.empty());
  }
}

TEST_F(RunSequenceTest, FullRunWritesMonstersFirstThenItemsThenSaysSo) {
  platform.answer = romPath;
  const std::vector<std::uint8_t> before = test::ReadBytes(romPath);
  std::uintmax_t monsterSizeWhenItemsBegan = 0;
  platform.beforeCreate = [&](const std::string& name) {
    if (name == ItemReportName) {
      monsterSizeWhenItemsBegan = fs::file_size(dir.path() / MonsterReportName);
    }
  };

  EXPECT_TRUE(RunSequence(platform));

  EXPECT_EQ(platform.created,
            (std::vector<std::string>{MonsterReportName, ItemReportName}));
  EXPECT_EQ(monsterSizeWhenItemsBegan,
            fs::file_size(dir.path() / MonsterReportName));
  EXPECT_GT(monsterSizeWhenItemsBegan, 0u);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, messages::kDone.text);
  EXPECT_EQ(platform.shown[0].icon, MessageIcon::None);
  // The ROM is unchanged and closed.
  EXPECT_EQ(test::ReadBytes(romPath), before);
  EXPECT_NE(OpenExclusiveFile(romPath), nullptr);
}

#ifdef ZT8DUMP_PROGRAM
// The program itself, as a user or a script runs it.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

ProgramRun RunProgram(const test::ScratchDir& dir, const std::string& args,
                      const std::string& input) {
  test::WriteBytes(dir / "stdin", {input.begin(), input.end()});
  const std::string command = "cd '" + dir.path().string() + "' && '" +
                              ZT8DUMP_PROGRAM + "' " + args +
                              " <stdin >stdout 2>stderr";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
          test::ReadText(dir.path() / "stdout"),
          test::ReadText(dir.path() / "stderr")};
}

TEST_F(RunSequenceTest, ProgramMessagesAndExitStatus) {
  const struct {
    std::string args;
    std::string input;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      // Asked on the terminal: 0 on every path.
      {"", "", 0, "",
       "ファイルが指定されていません: ファイルを指定してください\n"},
      {"", "\n", 0, "",
       "ファイルが指定されていません: ファイルを指定してください\n"},
      {"", romPath + "\n", 0, "終了: 終了しました\n", ""},
      {"", "missing.smc\n", 0, "",
       "ファイルオープンの失敗: ファイルがオープンできません\n"},
      // A path on the command line: the status tells the outcome.
      {"'" + romPath + "'", "", 0, "終了: 終了しました\n", ""},
      {"missing.smc", "", 1, "",
       "ファイルオープンの失敗: ファイルがオープンできません\n"},
      {"stdin", "x", 1, "",
       "ファイルサイズの不正: ZT8(SFC)のファイルではありません\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("args [" + c.args + "] input [" + c.input + "]");
    fs::remove(dir.path() / MonsterReportName);
    const ProgramRun run = RunProgram(dir, c.args, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReportExists(MonsterReportName), c.out != "");
  }
}
#endif

}  // namespace
}  // namespace zt8
