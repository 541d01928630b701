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
#include "platform/native_file_system.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/text_report.h"
#include "rom/decode.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

namespace fs = std::filesystem;

// The sample ROM's monster report in Shift-JIS, with its entries' ends.
TextReport SampleMonsterText() {
  MemoryFileSystem scratch;
  RomImage rom;
  test::AttachImage(rom, scratch, sample::BuildSampleRom({}), 0);
  std::vector<MonsterRecord> monsters;
  EXPECT_EQ(DecodeMonsters(rom, monsters), RomError::None);
  return RenderMonsterText(monsters, TextEncoding::ShiftJis);
}

// Runs over a ROM in memory, with the reports in memory.
class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.AddImage(romPath, MemoryImage::Of(sample::BuildSampleRom({})));
  }
  // The calls of a kind on the files of `path`, by their place among all.
  std::vector<std::size_t> Calls(MemoryFileSystem::Call call,
                                 const std::string& path) const {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < files.events().size(); ++i) {
      const MemoryFileSystem::Event& event = files.events()[i];
      if (event.call == call && event.path == path) at.push_back(i);
    }
    return at;
  }

  MemoryFileSystem files;
  test::RecordingUserInterface user;
  RunOptions options;
  std::string romPath = "sample rom.smc";
};

TEST_F(RunSequenceTest, RefusedChoiceShowsItsMessageAndWritesNothing) {
  EXPECT_FALSE(RunSequence(files, user, options));
  EXPECT_EQ(user.initialFileName, "*.smc;*.fig");
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].text, messages::kNoFileChosen.text);
  EXPECT_EQ(user.shown[0].caption, messages::kNoFileChosen.caption);
  EXPECT_EQ(user.shown[0].icon, MessageIcon::Error);
  EXPECT_TRUE(files.events().empty());
}

TEST_F(RunSequenceTest, UnopenableOrWrongSizedRomTouchesNoReport) {
  files.AddImage("short.smc", MemoryImage::Of(std::vector<std::uint8_t>(1000)));
  files.AddImage("held.smc", MemoryImage::Of(sample::BuildSampleRom({})));
  const std::unique_ptr<File> holder = files.OpenExclusive("held.smc");
  for (const auto& [path, message] :
       {std::pair{"missing.smc", &messages::kOpenFailed},
        {"held.smc", &messages::kOpenFailed},
        {"short.smc", &messages::kWrongSize}}) {
    SCOPED_TRACE(path);
    user.shown.clear();
    user.answer = path;
    EXPECT_FALSE(RunSequence(files, user, options));
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].caption, message->caption);
    EXPECT_TRUE(test::Created(files).empty());
  }
}

TEST_F(RunSequenceTest, RomThatReceivesTheMessagesIsRefusedUnread) {
  // Asked for or given, the ROM is refused with the open failure before a
  // byte of it is read; RunProgram ends as a failed run of its mode ends.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{romPath}, std::vector<std::string>{}}) {
    SCOPED_TRACE(args.empty() ? "asked" : "given");
    test::RecordingUserInterface run;
    run.answer = romPath;
    run.outputs = {files.IdentityOf("other.txt"), files.IdentityOf(romPath)};
    EXPECT_EQ(RunProgram(files, run, args), args.empty() ? 0 : 1);
    ASSERT_EQ(run.shown.size(), 1u);
    EXPECT_EQ(run.shown[0].text, messages::kOpenFailed.text);
    EXPECT_EQ(run.keptOff,
              std::vector<FileIdentity>{files.IdentityOf(romPath)});
    EXPECT_EQ(files.CountsOf(romPath).reads, 0);
    EXPECT_FALSE(files.IsOpen(romPath));
    EXPECT_TRUE(test::Created(files).empty());
  }
  // Messages that go elsewhere do not refuse it.
  user.answer = romPath;
  user.outputs = {files.IdentityOf("other.txt")};
  EXPECT_TRUE(RunSequence(files, user, options));
}

TEST_F(RunSequenceTest, FullRunWritesMonstersFirstThenItemsThenSaysSo) {
  user.answer = romPath;
  bool romOpenAtMessage = false;
  user.onMessage = [&](const Message&) {
    romOpenAtMessage = files.IsOpen(romPath);
  };

  EXPECT_TRUE(RunSequence(files, user, options));

  EXPECT_EQ(test::Created(files),
            (std::vector<std::string>{MonsterReportName, ItemReportName}));
  // The monster report was in place before the item report was begun, and
  // the folder was the run's from before the first file to after the last.
  using Call = MemoryFileSystem::Call;
  EXPECT_LT(Calls(Call::Replace, MonsterReportName).at(0),
            Calls(Call::CreateTemporary, ItemReportName).at(0));
  EXPECT_LT(Calls(Call::ClaimFolder, "").at(0),
            Calls(Call::CreateTemporary, MonsterReportName).at(0));
  EXPECT_FALSE(files.IsClaimed(""));
  EXPECT_FALSE(files.Find(MonsterReportName)->empty());
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].text, messages::kDone.text);
  EXPECT_EQ(user.shown[0].icon, MessageIcon::None);
  // The ROM was held until the message was seen, then closed, and never
  // written.
  EXPECT_TRUE(romOpenAtMessage);
  EXPECT_FALSE(files.IsOpen(romPath));
  EXPECT_EQ(files.CountsOf(romPath).writes, 0);
  EXPECT_TRUE(files.misuses().empty());
}

TEST_F(RunSequenceTest, EachReaderFailureShowsItsMessageAfterTheEntriesBefore) {
  // The first read of the ROM is the monster table's; the drop items' and
  // the strings' follow. A failed positioning stops the run silently.
  const struct {
    FileFaults faults;
    const Message* message;
  } cases[] = {
      {{.failRead = 0}, &messages::kMonsterReadFailed},
      {{.failRead = 1}, &messages::kFixedStringReadFailed},
      {{.failRead = 2}, &messages::kItemReadFailed},
      {{.failSeek = 0}, nullptr},
  };
  user.answer = romPath;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message ? c.message->utf8Text : "positioning");
    user.shown.clear();
    files.SetFaults(romPath, c.faults);
    EXPECT_FALSE(RunSequence(files, user, options));
    if (c.message == nullptr) {
      EXPECT_TRUE(user.shown.empty());
    } else {
      ASSERT_EQ(user.shown.size(), 1u);
      EXPECT_EQ(user.shown[0].text, c.message->text);
    }
    ASSERT_NE(files.Find(MonsterReportName), nullptr);
    EXPECT_EQ(*files.Find(MonsterReportName), "");
    EXPECT_EQ(files.Find(ItemReportName), nullptr);
  }
}

TEST_F(RunSequenceTest, MachineReadableFileIsWholeOrLeftAsItWas) {
  options.romPath = romPath;
  options.formats = {Format::Csv, Format::Json};
  // The export may be written in pieces as it is made: a failure of the
  // first, of one halfway through, or of the close fails the file.
  const FileFaults cases[] = {
      {.failWrite = 0},
      {.sizeLimit = 200'000},  // a full disk halfway through the file
      {.failClose = true},     // a delayed write error
  };
  for (const FileFaults& faults : cases) {
    SCOPED_TRACE(testing::Message()
                 << faults.failWrite << " " << faults.sizeLimit << " "
                 << faults.failClose);
    MemoryFileSystem disk;
    disk.AddImage(romPath, MemoryImage::Of(sample::BuildSampleRom({})));
    user.shown.clear();
    const std::string old = "an older file";
    disk.AddFile(MonsterJsonName, old);
    disk.SetFaults(MonsterJsonName, faults);
    EXPECT_FALSE(RunSequence(disk, user, options));
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].utf8Text, "MonsterData.jsonの書き込みに失敗");
    EXPECT_EQ(*disk.Find(MonsterJsonName), old);
    // The CSV files written before it, whole; no temporary file left behind.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : disk.files()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{ItemCsvName, MonsterCsvName,
                                               MonsterJsonName}));
    EXPECT_TRUE(disk.misuses().empty());
  }
}

TEST_F(RunSequenceTest, ExportThatCannotTakeItsNameLeavesNothingBehind) {
  // The ROM itself is named like the export, and held by the run: the
  // finished file cannot be moved over it.
  options.romPath = HtmlName;
  options.formats = {Format::Html};
  files.AddImage(HtmlName, MemoryImage::Of(sample::BuildSampleRom({})));
  EXPECT_FALSE(RunSequence(files, user, options));
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].utf8Text, "ZT8Data.htmlが作成できません");
  EXPECT_TRUE(files.files().empty());
  EXPECT_EQ(files.CountsOf(HtmlName).writes, 0);  // refused before writing
  EXPECT_TRUE(files.misuses().empty());
}

// What a run killed at any moment leaves: after every call of the file
// system, each file is the older one, the whole new one or, for a text
// report, a whole-entry prefix of the new one; never bytes of two runs.
TEST_F(RunSequenceTest, AtEveryStepEachFileIsTheOldOneOrOfTheNewRunAlone) {
  options.romPath = romPath;
  options.formats = {Format::Text, Format::Csv, Format::Json, Format::Html};
  // The new files, from a run into an empty file system.
  MemoryFileSystem fresh;
  fresh.AddImage(romPath, MemoryImage::Of(sample::BuildSampleRom({})));
  ASSERT_TRUE(RunSequence(fresh, user, options));
  const std::map<std::string, std::string> whole = fresh.files();
  ASSERT_EQ(whole.size(), 7u);

  // Older files, longer than the new ones and of other bytes.
  std::map<std::string, std::string> old;
  for (const auto& [name, bytes] : whole) {
    old[name] = std::string(bytes.size() + 5000, 'o');
    files.AddFile(name, old[name]);
  }
  int checked = 0;
  files.OnEvent([&](const MemoryFileSystem::Event&) {
    ++checked;
    for (const auto& [name, bytes] : old) {
      const std::string* now = files.Find(name);
      ASSERT_NE(now, nullptr) << name;
      EXPECT_TRUE(*now == bytes || *now == whole.at(name))
          << name << " holds " << now->size() << " bytes of a mix";
    }
  });
  EXPECT_TRUE(RunSequence(files, user, options));
  files.OnEvent(nullptr);
  EXPECT_GT(checked, 20);
  EXPECT_EQ(files.files(), whole);
  EXPECT_TRUE(files.misuses().empty());
}

// A text report that fills the disk keeps exactly the entries that fit,
// none of the older report's bytes, and no temporary file is left.
// The report is written a piece of entries at a time: wherever the disk
// fills, in the first piece, on a piece's edge or in a later piece, the
// report keeps exactly the whole entries before that point.
TEST(RunSequencePiecesTest, TextReportCutByAFullDiskHoldsWholeEntriesOnly) {
  const std::string romPath = "sample rom.smc";
  const std::string old(200000, 'o');
  const TextReport report = SampleMonsterText();
  const std::size_t perPiece =
      EntriesPerPiece(MonsterEntrySize, TextEncoding::ShiftJis);
  ASSERT_GT(report.entryEnds.size(), perPiece + 5);
  for (const std::size_t entries :
       {std::size_t{3}, perPiece, perPiece + 1, perPiece + 5}) {
    SCOPED_TRACE(entries);
    MemoryFileSystem files;
    files.AddImage(romPath, MemoryImage::Of(sample::BuildSampleRom({})));
    test::RecordingUserInterface user;
    RunOptions options;
    options.romPath = romPath;
    files.AddFile(MonsterReportName, old);
    files.AddFile(ItemReportName, old);
    const std::size_t fits = report.entryEnds[entries - 1];
    files.SetFaults(MonsterReportName,
                    {.sizeLimit = static_cast<long long>(fits) + 10});
    EXPECT_FALSE(RunSequence(files, user, options));
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].utf8Text, "MonsterData.txtの書き込みに失敗");
    EXPECT_EQ(*files.Find(MonsterReportName), report.bytes.substr(0, fits));
    EXPECT_EQ(*files.Find(ItemReportName), old);  // not begun
    EXPECT_EQ(files.files().size(), 2u);          // no temporary file
    EXPECT_TRUE(files.misuses().empty());
  }
}

// A file the file system could not store, as it says when the file is
// closed, is a write failure: the older file stays, the temporary file goes
// and the run fails. An item report failing so leaves the monster report
// complete.
TEST_F(RunSequenceTest, FailedCloseLeavesTheOlderFileAndFailsTheRun) {
  options.romPath = romPath;
  const struct {
    const char* name;
    std::vector<Format> formats;
  } cases[] = {
      {MonsterReportName, {Format::Text}},
      {ItemReportName, {Format::Text}},
      {MonsterCsvName, {Format::Csv}},
      {HtmlName, {Format::Html}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    disk.AddImage(romPath, MemoryImage::Of(sample::BuildSampleRom({})));
    disk.AddFile(c.name, "older");
    disk.SetFaults(c.name, {.failClose = true});
    test::RecordingUserInterface run;
    options.formats = c.formats;
    EXPECT_FALSE(RunSequence(disk, run, options));
    ASSERT_EQ(run.shown.size(), 1u);
    EXPECT_EQ(run.shown[0].utf8Text, std::string(c.name) + "の書き込みに失敗");
    EXPECT_EQ(*disk.Find(c.name), "older");
    EXPECT_EQ(disk.CountsOf(c.name).faultsHit, 1);
    const bool item = std::string(c.name) == ItemReportName;
    EXPECT_EQ(disk.files().size(), item ? 2u : 1u);  // no temporary file
    if (item) {
      EXPECT_EQ(*disk.Find(MonsterReportName), SampleMonsterText().bytes);
    }
    EXPECT_TRUE(disk.misuses().empty());
  }
}

// A run that cannot have the folder to itself writes nothing, and says so
// with the create-failure message of the first file it would write.
TEST_F(RunSequenceTest, FolderHeldByAnotherRunIsRefusedUntouched) {
  options.romPath = romPath;
  const std::unique_ptr<FileSystem::Claim> other = files.ClaimFolder("");
  ASSERT_NE(other, nullptr);
  for (const auto& [formats, message] :
       {std::pair{std::vector{Format::Text, Format::Csv},
                  "MonsterData.txtが作成できません"},
        {std::vector{Format::Json, Format::Html},
         "MonsterData.jsonが作成できません"},
        {std::vector{Format::Html}, "ZT8Data.htmlが作成できません"}}) {
    SCOPED_TRACE(message);
    user.shown.clear();
    options.formats = formats;
    EXPECT_FALSE(RunSequence(files, user, options));
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].utf8Text, message);
    EXPECT_TRUE(test::Created(files).empty());
  }
}

TEST_F(RunSequenceTest, ReadOnlyExportIsRefusedBeforeAnyExportIsReplaced) {
  // Every export an older run left; the last but one is read-only.
  options.romPath = romPath;
  options.formats = {Format::Csv, Format::Json, Format::Html};
  const char* const exports[] = {MonsterCsvName, ItemCsvName, MonsterJsonName,
                                 ItemJsonName, HtmlName};
  for (const char* name : exports) files.AddFile(name, "older");
  files.SetFaults(ItemJsonName, {.readOnly = true});
  EXPECT_FALSE(RunSequence(files, user, options));
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].utf8Text, "ItemData.jsonが作成できません");
  for (const char* name : exports) EXPECT_EQ(*files.Find(name), "older");
  EXPECT_TRUE(test::Created(files).empty());
}

// The same runs on the disk, through the operating system's file system.
class RunOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    romPath = dir / "sample rom.smc";
    test::WriteBytes(romPath, sample::BuildSampleRom({}));
    options.romPath = romPath;
  }
  bool ReportExists(const char* name) const {
    return fs::exists(dir.path() / name);
  }
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScratchDir dir;
  NativeFileSystem disk;
  test::RecordingUserInterface user;
  RunOptions options;
  std::string romPath;
};

TEST_F(RunOnDiskTest, ChosenFormatsAreWrittenIntoTheOutputFolder) {
  const test::ScratchDir out;
  const std::vector<std::uint8_t> before = test::ReadBytes(romPath);
  options.outputDir = out.path().string();
  options.formats = {Format::Json, Format::Html};
  EXPECT_TRUE(RunSequence(disk, user, options));
  EXPECT_EQ(Names(out.path()), (std::vector<std::string>{
                                   ItemJsonName, MonsterJsonName, HtmlName}));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"sample rom.smc"});
  // The folder is told, as a full path, just before the completion message.
  ASSERT_EQ(user.writtenFolders.size(), 1u);
  EXPECT_TRUE(fs::path(user.writtenFolders[0].first).is_absolute());
  const FileSystem::PathStatus told =
      disk.StatusOf(user.writtenFolders[0].first);
  const FileSystem::PathStatus folder = disk.StatusOf(out.path().string());
  EXPECT_TRUE(told.identified && folder.identified &&
              told.identity == folder.identity)
      << user.writtenFolders[0].first;
  EXPECT_EQ(user.writtenFolders[0].second, 0u);
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_TRUE(user.shown[0].success);
  // The ROM is unchanged and closed.
  EXPECT_EQ(test::ReadBytes(romPath), before);
  EXPECT_NE(disk.OpenExclusive(romPath), nullptr);
}

TEST_F(RunOnDiskTest, ExportNameThatIsAFolderCannotBeCreated) {
  options.outputDir = dir.path().string();
  options.formats = {Format::Html};
  fs::create_directory(dir.path() / HtmlName);
  EXPECT_FALSE(RunSequence(disk, user, options));
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].utf8Text, "ZT8Data.htmlが作成できません");
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"ZT8Data.html", "sample rom.smc"}));
}

TEST_F(RunOnDiskTest, ReadOnlyExportIsKeptAndTheRunRefused) {
  // The text reports refuse a file the user may not write; the exports, which
  // a rename would replace all the same, are refused likewise, and on
  // Windows a read-only file is refused whatever the system's own move does.
#ifndef _WIN32
  if (test::RunningAsRoot()) GTEST_SKIP() << "root may write any file";
#endif
  options.outputDir = dir.path().string();
  options.formats = {Format::Csv, Format::Html};
  for (const char* name : {MonsterCsvName, ItemCsvName, HtmlName}) {
    test::WriteBytes(dir.path() / name, {'o', 'l', 'd'});
  }
  fs::permissions(
      dir.path() / HtmlName,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
  EXPECT_FALSE(RunSequence(disk, user, options));
  fs::permissions(dir.path() / HtmlName, fs::perms::owner_write,
                  fs::perm_options::add);  // so that it can be removed
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].utf8Text, "ZT8Data.htmlが作成できません");
  for (const char* name : {MonsterCsvName, ItemCsvName, HtmlName}) {
    EXPECT_EQ(test::ReadText(dir.path() / name), "old") << name;
  }
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{ItemCsvName, MonsterCsvName, HtmlName,
                                      "sample rom.smc"}));
}

// The program's arguments, parsed and acted on as by both front ends.
TEST_F(RunSequenceTest, CommandLineOutcomesAndExitStatus) {
  files.AddFolder("out");
  const std::string missing = "missing.smc";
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
      {{"--output-dir", "missing", romPath}, 2, false},
      {{"--output-dir", "out", "--format=csv", romPath}, 0, true},
      {{romPath, romPath}, 2, false},
      {{"--", romPath}, 0, true},
      {{missing}, 1, true},
      {{}, 0, true},  // asked, and refused: still 0
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    test::RecordingUserInterface run;
    EXPECT_EQ(RunProgram(files, run, c.args), c.status);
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

// A lone ROM is taken without the parser: exactly as the parser takes the
// same argument after "--".
// The plain command lines, read without the parser, give what the parser
// gives for the same arguments with the ROM after "--" (or a bare "--"
// when there is none), which the plain reading leaves to the parser.
TEST(CommandLine, PlainCommandLinesAreTakenAsTheParserTakesThem) {
  constexpr int NoRom = -1;
  const struct {
    std::vector<std::string> args;
    int rom;  // where the ROM is among them
  } cases[] = {
      {{"a.smc"}, 0},
      {{""}, 0},
      {{"/abs/p.fig"}, 0},
      {{"x -o y"}, 0},
      {{"info.smc"}, 0},
      {{"C:\\roms\\z.sfc"}, 0},
      {{"a=b.smc"}, 0},
      {{"--encoding", "utf-8", "a.smc"}, 2},
      {{"a.smc", "--encoding=sjis"}, 0},
      {{"--format", "all", "a.smc"}, 2},
      {{"--format=csv,json", "a.smc", "--format", "html,csv"}, 1},
      {{"--format", "text", "-o", "out dir", "r.fig", "--encoding", "utf-8"},
       4},
      {{"--output-dir=a=b", ""}, 1},
      {{"--output-dir", "out"}, NoRom},
      {{"--format", "json"}, NoRom},
      {{"--base", "zt8.smc", "hack.bps"}, 2},
      {{"hack.bps", "--base=z t8.smc", "-o", "out"}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> parsed;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      if (static_cast<int>(i) != c.rom) parsed.push_back(c.args[i]);
    }
    parsed.push_back("--");
    if (c.rom != NoRom)
      parsed.push_back(c.args[static_cast<std::size_t>(c.rom)]);
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "] ";
    SCOPED_TRACE(joined);
    const CommandLine byPlain = ParseCommandLine(c.args);
    const CommandLine byParser = ParseCommandLine(parsed);
    ASSERT_EQ(byParser.action, CommandLine::Action::Run) << byParser.text;
    EXPECT_EQ(byPlain.action, byParser.action);
    EXPECT_EQ(byPlain.options.romPath, byParser.options.romPath);
    EXPECT_EQ(byPlain.options.outputDir, byParser.options.outputDir);
    EXPECT_EQ(byPlain.options.encoding, byParser.options.encoding);
    EXPECT_EQ(byPlain.options.formats, byParser.options.formats);
    EXPECT_EQ(byPlain.options.basePath, byParser.options.basePath);
    EXPECT_EQ(byPlain.text, byParser.text);
  }
}

// An option's choices ("{a,b}") as its line of the help shows them, so that
// a new format or encoding changes no line of the tables below.
std::string ChoicesInHelp(const std::string& option) {
  const std::string help = ParseCommandLine({"--help"}).text;
  const std::size_t at = help.find(" " + option + " ");
  const std::size_t open = help.find('{', at);
  const std::size_t close = help.find('}', open);
  if (at == std::string::npos || close == std::string::npos) {
    ADD_FAILURE() << "the help shows no choices of " << option << ":\n" << help;
    return {};
  }
  return help.substr(open, close + 1 - open);
}

// Each usage error names what is wrong, once: the first argument that was
// not expected (never "--", nor the arguments after it in reverse), an
// empty value however it is written, an empty item of a format list.
TEST(CommandLine, UsageErrorsNameTheOneBadArgument) {
  const std::string formats = ChoicesInHelp("--format");
  const std::string formatNotIn = "--format:  not in " + formats;
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--", "a.smc", "-o", "out"},
       "The following argument was not expected: -o"},
      {{"--formats", "csv", "a.smc"},
       "The following argument was not expected: --formats"},
      {{"a.smc", "b.smc", "c.smc"},
       "The following argument was not expected: b.smc"},
      {{"--bogus", "a.smc"},
       "The following argument was not expected: --bogus"},
      {{"--", "--", "x"}, "The following argument was not expected: x"},
      {{"-o", "", "a.smc"}, "--output-dir: 1 required DIR missing"},
      {{"--output-dir", ""}, "--output-dir: 1 required DIR missing"},
      {{"--output-dir=", "a.smc"}, "--output-dir: 1 required DIR missing"},
      {{"-o"}, "--output-dir: 1 required DIR missing"},
      {{"--format=", "a.smc"},
       "--format: 1 required LIST:" + formats + " missing"},
      {{"--encoding=", "a.smc"},
       "--encoding: 1 required ENC:" + ChoicesInHelp("--encoding") +
           " missing"},
      {{"--format", ""}, formatNotIn},
      {{"--format", "csv,,json"}, formatNotIn},
      {{"--format", "csv,"}, formatNotIn},
      {{"--format", ",json"}, formatNotIn},
      {{"--format", ","}, formatNotIn},
      {{"--format", "csv", "--format", ""}, formatNotIn},
      {{"--format", "text,pdf"}, "--format: pdf not in " + formats},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "] ";
    SCOPED_TRACE(joined);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::UsageError);
    EXPECT_EQ(line.text, UsageErrorText(c.message));
  }
  // After "--", "--output-dir=" is a ROM's name like any other.
  const CommandLine line = ParseCommandLine({"--", "--output-dir="});
  ASSERT_EQ(line.action, CommandLine::Action::Run) << line.text;
  EXPECT_EQ(line.options.romPath, "--output-dir=");
  EXPECT_EQ(ParseCommandLine({"--output-dir=out"}).options.outputDir, "out");
  EXPECT_EQ(ParseCommandLine({"--format=csv,json"}).options.formats,
            (std::vector<Format>{Format::Csv, Format::Json}));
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

TEST_F(RunOnDiskTest, ProgramMessagesAndExitStatus) {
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
       "zt8dump: --format: pdf not in " + ChoicesInHelp("--format") +
           "\n"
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

TEST_F(RunOnDiskTest, ProgramWritesIntoTheOutputFolder) {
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
