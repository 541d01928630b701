// One whole run: the file choice, the order of the reports, the closing
// message, and the ROM left as it was.
#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/command_line.h"
#include "app/messages.h"
#include "platform/native_files.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/text_report.h"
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
  RunOptions options;
  std::string romPath;
};

TEST_F(RunSequenceTest, RefusedChoiceShowsItsMessageAndWritesNothing) {
  EXPECT_FALSE(RunSequence(platform, options));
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
    EXPECT_FALSE(RunSequence(platform, options));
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

  EXPECT_TRUE(RunSequence(platform, options));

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

TEST_F(RunSequenceTest, EachReaderFailureShowsItsMessageAfterTheEntriesBefore) {
  // The first read of the ROM is the monster table's; the drop items' and
  // the strings' follow. A failed positioning stops the run silently.
  const struct {
    test::Faults faults;
    const Message* message;
  } cases[] = {
      {{.failRead = 0}, &messages::kMonsterReadFailed},
      {{.failRead = 1}, &messages::kFixedStringReadFailed},
      {{.failRead = 2}, &messages::kItemReadFailed},
      {{.failSeek = 0}, nullptr},
  };
  platform.answer = romPath;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message ? c.message->utf8Text : "positioning");
    platform.shown.clear();
    platform.romFaults = c.faults;
    EXPECT_FALSE(RunSequence(platform, options));
    if (c.message == nullptr) {
      EXPECT_TRUE(platform.shown.empty());
    } else {
      ASSERT_EQ(platform.shown.size(), 1u);
      EXPECT_EQ(platform.shown[0].text, c.message->text);
    }
    EXPECT_EQ(fs::file_size(dir.path() / MonsterReportName), 0u);
    EXPECT_FALSE(ReportExists(ItemReportName));
  }
}

TEST_F(RunSequenceTest, ChosenFormatsAreWrittenIntoTheOutputFolder) {
  const test::ScratchDir out;
  options.romPath = romPath;
  options.outputDir = out.path().string();
  options.formats = {Format::Json, Format::Html};
  platform.reportDir = "";
  EXPECT_TRUE(RunSequence(platform, options));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{ItemJsonName, MonsterJsonName,
                                             HtmlName}));
  EXPECT_FALSE(ReportExists(MonsterReportName));
}

TEST_F(RunSequenceTest, MachineReadableFileIsWholeOrLeftAsItWas) {
  options.romPath = romPath;
  options.formats = {Format::Csv, Format::Json};
  const std::string old = "an older file";
  test::WriteBytes(dir.path() / MonsterJsonName, {old.begin(), old.end()});
  platform.faultyReport = MonsterJsonName;
  platform.reportFaults.failWrite = 0;
  EXPECT_FALSE(RunSequence(platform, options));
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].utf8Text, "MonsterData.jsonの書き込みに失敗");
  EXPECT_EQ(test::ReadText(dir.path() / MonsterJsonName), old);
  EXPECT_TRUE(ReportExists(MonsterCsvName));  // written before it, whole
  EXPECT_FALSE(ReportExists(ItemJsonName));
  // Nothing else is left behind: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()),
                          fs::directory_iterator()),
            4);  // the ROM, its two CSV files and the old JSON file
}

TEST_F(RunSequenceTest, ExportNameThatIsAFolderCannotBeCreated) {
  options.romPath = romPath;
  options.formats = {Format::Html};
  fs::create_directory(dir.path() / HtmlName);
  EXPECT_FALSE(RunSequence(platform, options));
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].utf8Text, "ZT8Data.htmlが作成できません");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()),
                          fs::directory_iterator()),
            2);  // the ROM and the folder
}

// The program's arguments, parsed and acted on as by both front ends.
TEST_F(RunSequenceTest, CommandLineOutcomesAndExitStatus) {
  const std::string missing = (dir / "missing.smc");
  const struct {
    std::vector<std::string> args;
    int status;
    bool ran;  // whether the ROM was asked for or opened
  } cases[] = {
      {{"--help"}, 0, false},
      {{"-h", romPath}, 0, false},
      {{"--version"}, 0, false},
      {{"--bogus"}, 2, false},
      {{"--encoding", "utf-16", romPath}, 2, false},
      {{"--format", "text,xml", romPath}, 2, false},
      {{"--output-dir", missing, romPath}, 2, false},
      {{romPath, romPath}, 2, false},
      {{"--", romPath}, 0, true},
      {{missing}, 1, true},
      {{}, 0, true},  // asked, and refused: still 0
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    test::RecordingPlatform run;
    run.reportDir = dir.path();
    EXPECT_EQ(RunProgram(run, c.args), c.status);
    EXPECT_EQ(!run.shown.empty(), c.ran);
    EXPECT_EQ(run.usage.size(), c.ran ? 0u : 1u);
  }
}

TEST(CommandLine, OptionsAndTheirValues) {
  CommandLine line =
      ParseCommandLine({"-o", "out", "--encoding", "utf-8", "--format",
                        "csv,json", "--format", "csv", "--", "-h"});
  ASSERT_EQ(line.action, CommandLine::Action::Run);
  EXPECT_EQ(line.options.romPath, "-h");
  EXPECT_EQ(line.options.outputDir, "out");
  EXPECT_EQ(line.options.encoding, TextEncoding::Utf8);
  EXPECT_EQ(line.options.formats,
            (std::vector<Format>{Format::Csv, Format::Json}));

  line = ParseCommandLine({"--format", "all"});
  EXPECT_FALSE(line.options.romPath.has_value());
  EXPECT_EQ(line.options.encoding, TextEncoding::ShiftJis);
  EXPECT_EQ(line.options.formats.size(), 4u);

  line = ParseCommandLine({"--version"});
  EXPECT_EQ(line.text, std::string("zt8dump ") + ProgramVersion + "\n");

  line = ParseCommandLine({"--encoding"});
  ASSERT_EQ(line.action, CommandLine::Action::UsageError);
  EXPECT_NE(line.text.find("--encoding"), std::string::npos) << line.text;
  EXPECT_NE(line.text.find("usage: zt8dump [OPTIONS] [ROM]"),
            std::string::npos);
}

// The format names are one table: every name the parser accepts gives its
// own format (none is taken yet left without one), every format has one
// name, "all" gives them all once each, the help of --format shows them, and
// a name outside the table is a usage error.
TEST(CommandLine, EveryFormatNameGivesItsFormat) {
  const std::string help = ParseCommandLine({"--help"}).text;
  const std::size_t formatHelp = help.find("--format");
  ASSERT_NE(formatHelp, std::string::npos);
  std::set<Format> named;
  std::vector<Format> every;
  for (const FormatName& entry : FormatNames) {
    const std::string name(entry.name);
    SCOPED_TRACE(name);
    const CommandLine line = ParseCommandLine({"--format", name});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.text;
    EXPECT_EQ(line.options.formats, std::vector<Format>{entry.format});
    EXPECT_TRUE(named.insert(entry.format).second) << "a second name";
    EXPECT_NE(help.find(" " + name, formatHelp), std::string::npos);
    every.push_back(entry.format);
  }
  for (int f = 0; f <= static_cast<int>(Format::Html); ++f) {
    EXPECT_EQ(named.count(static_cast<Format>(f)), 1u) << "format " << f;
  }
  EXPECT_EQ(ParseCommandLine({"--format", "all"}).options.formats, every);
  EXPECT_EQ(ParseCommandLine({"--format", "csv,all,csv"}).options.formats,
            every);
  for (const char* name : {"xml", "TEXT", "txt", "al"}) {
    EXPECT_EQ(ParseCommandLine({"--format", name}).action,
              CommandLine::Action::UsageError)
        << name;
  }
}

#ifdef ZT8DUMP_PROGRAM
// The program itself, as a user or a script runs it.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

ProgramRun RunBinary(const test::ScratchDir& dir, const std::string& args,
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
      // Options: the version, usage errors, "--".
      {"--version", "", 0, std::string("zt8dump ") + ProgramVersion + "\n", ""},
      {"--bogus '" + romPath + "'", "", 2, "",
       "zt8dump: The following argument was not expected: --bogus\n"
       "usage: zt8dump [OPTIONS] [ROM]\n"},
      {"--format text,pdf '" + romPath + "'", "", 2, "",
       "zt8dump: --format: pdf not in {text,csv,json,html,all}\n"
       "usage: zt8dump [OPTIONS] [ROM]\n"},
      {"-- '" + romPath + "'", "", 0, "終了: 終了しました\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("args [" + c.args + "] input [" + c.input + "]");
    fs::remove(dir.path() / MonsterReportName);
    const ProgramRun run = RunBinary(dir, c.args, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReportExists(MonsterReportName), c.out.starts_with("終了"));
  }
}

TEST_F(RunSequenceTest, ProgramWritesIntoTheOutputFolder) {
  const test::ScratchDir out;
  const ProgramRun run = RunBinary(
      dir,
      "-o '" + out.path().string() + "' --encoding utf-8 '" + romPath + "'",
      "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "終了: 終了しました\n");
  EXPECT_FALSE(ReportExists(MonsterReportName));
  EXPECT_TRUE(fs::exists(out.path() / MonsterReportName));
  EXPECT_TRUE(fs::exists(out.path() / ItemReportName));
}
#endif

}  // namespace
}  // namespace zt8
