// What every command promises, whatever it does, on files in memory: no
// message stream is let into a file the command reads; no output is an
// input; every output is checked before any is replaced; every failure is
// told with the file it concerns. Each promise is one table over the
// commands, so that a new command is one row in each.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "platform/memory/memory_file_system.h"
#include "platform/temporary_name.h"
#include "report/csv_report.h"
#include "rom/decode.h"
#include "rom/patch_format.h"
#include "rom/rom_image.h"
#include "rom/span_file.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kRom[] = "zt8.smc";
constexpr char kOther[] = "other.smc";
constexpr char kMonsterCsv[] = "MonsterData.csv";
constexpr char kEditedCsv[] = "edited.csv";  // one monster's attack changed
constexpr char kPatch[] = "hack.bps";        // zt8.smc to other.smc

class CommandPromisesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rom = sample::BuildSampleRom({});
    sample::SampleOptions other;
    other.seed = 7;
    otherRom = sample::BuildSampleRom(other);
    Reset();
  }

  // The files as the test begins, and a user who has seen nothing.
  void Reset() {
    files_ = std::make_unique<MemoryFileSystem>();
    NewUser();
    files_->AddImage(kRom, MemoryImage::Of(rom));
    files_->AddImage(kOther, MemoryImage::Of(otherRom));
    RomImage image;
    ASSERT_EQ(image.Open(std::make_unique<SpanFile>(rom)), RomError::None);
    std::vector<MonsterRecord> monsters;
    std::vector<ItemRecord> items;
    ASSERT_EQ(DecodeTables(image, monsters, items).First(), RomError::None);
    files_->AddFile(kMonsterCsv, RenderMonsterCsv(monsters));
    monsters[0].attack = monsters[0].attack == 1 ? 2 : 1;
    files_->AddFile(kEditedCsv, RenderMonsterCsv(monsters));
    const std::vector<std::uint8_t> patch = MakeBpsPatch(rom, otherRom);
    files_->AddFile(kPatch, std::string(patch.begin(), patch.end()));
  }
  void NewUser() { user_ = std::make_unique<test::RecordingUserInterface>(); }

  int Run(const std::vector<std::string>& args) {
    return RunProgram(*files_, *user_, args);
  }

  // Everything the user was shown, one line a message.
  std::string Shown() const {
    std::string all;
    for (const std::string& text : user_->printed) all += text;
    for (const std::string& text : user_->usage) all += text;
    for (const test::ShownMessage& message : user_->shown) {
      all += message.utf8Text + "\n";
    }
    return all;
  }

  bool Replaced() const {
    return std::any_of(files_->events().begin(), files_->events().end(),
                       [](const MemoryFileSystem::Event& event) {
                         return event.call == MemoryFileSystem::Call::Replace;
                       });
  }

  Bytes rom;
  Bytes otherRom;
  std::unique_ptr<MemoryFileSystem> files_;
  std::unique_ptr<test::RecordingUserInterface> user_;
};

// Standard output or error redirected into a file the command reads
// (`zt8dump info zt8.smc >>zt8.smc`): the run is refused and nothing is
// written, whichever input it is.
TEST_F(CommandPromisesTest, NoCommandLetsItsMessagesIntoAnInput) {
  struct Case {
    std::vector<std::string> args;
    std::string input;  // the file the messages would go into
    int status;
    std::string said = "zt8dump: " + input + ": ファイルがオープンできません";
  };
  const std::vector<Case> cases = {
      // The dump's own message names no file: there is only one.
      {{kRom}, kRom, 1, "ファイルがオープンできません"},
      {{"--format", "all", kRom}, kRom, 1, "ファイルがオープンできません"},
      {{"info", kRom}, kRom, 1},
      {{"info", "--json", kOther, kRom}, kRom, 1},
      {{"diff", kRom, kOther}, kRom, 2},
      {{"diff", kOther, kRom}, kRom, 2},
      {{"diff", "--format", "all", kOther, kRom}, kRom, 2},
      {{"patch", "-o", "x.bps", kRom, kMonsterCsv}, kRom, 1},
      {{"patch", "-o", "x.bps", kRom, kMonsterCsv}, kMonsterCsv, 1},
      {{"apply", "-o", "x.smc", kRom, kPatch}, kRom, 1},
      {{"apply", "-o", "x.smc", kRom, kPatch}, kPatch, 1},
      {{"--base", kRom, kPatch}, kPatch, 1, "ファイルがオープンできません"},
      {{"--base", kRom, kPatch}, kRom, 1},
      {{"diff", kRom, kPatch}, kPatch, 2},
      {{"info", "--base", kRom, kPatch}, kRom, 1},
  };
  for (const Case& c : cases) {
    Reset();
    user_->outputs = {files_->StatusOf(c.input).identity};
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(Run(c.args), c.status) << line;
    EXPECT_FALSE(Replaced()) << line;
    EXPECT_NE(Shown().find(c.said), std::string::npos)
        << line << ": " << Shown();
  }
}

// No output of a run is one of its inputs, by name or by identity, not even
// with --force; the input is left as it was.
TEST_F(CommandPromisesTest, NoOutputIsAnInput) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::string edited = *files_->Find(kMonsterCsv);
  files_->AddImage("MonsterData.txt", MemoryImage::Of(rom));
  files_->AddImage("ZT8Diff.json", MemoryImage::Of(otherRom));
  const std::vector<Case> cases = {
      {{"MonsterData.txt"}, "MonsterData.txtが作成できません"},
      {{"diff", "--format", "json", kRom, "ZT8Diff.json"},
       "ZT8Diff.jsonが作成できません"},
      {{"patch", "--force", "-o", kMonsterCsv, kRom, kMonsterCsv},
       "MonsterData.csv: 編集したファイルには書き出せません"},
      {{"patch", "--force", "-o", kRom, kRom, kMonsterCsv},
       "zt8.smc: 元の ROM には書き出せません"},
  };
  for (const Case& c : cases) {
    NewUser();
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_NE(Run(c.args), 0) << line;
    EXPECT_FALSE(Replaced()) << line;
    EXPECT_NE(Shown().find(c.said), std::string::npos)
        << line << ": " << Shown();
  }
  EXPECT_EQ(*files_->Find(kMonsterCsv), edited);
}

// One output that may not be replaced (read-only) refuses the whole run
// before any file of it is replaced: the folder holds the files of one run.
TEST_F(CommandPromisesTest, EveryOutputIsCheckedBeforeAnyIsReplaced) {
  struct Case {
    std::vector<std::string> args;
    std::string readOnly;
    int status;
  };
  const std::vector<Case> cases = {
      {{kRom}, "ItemData.txt", 1},
      {{"--format", "all", kRom}, "ZT8Data.html", 1},
      {{"--format", "csv,json", kRom}, "ItemData.json", 1},
      {{"diff", "--format", "all", kRom, kOther}, "ZT8Diff.csv", 2},
      {{"diff", "--format", "all", kRom, kOther}, "ZT8Diff.html", 2},
  };
  for (const Case& c : cases) {
    files_->AddFile(c.readOnly, "older");
    FileFaults faults;
    faults.readOnly = true;
    files_->SetFaults(c.readOnly, faults);
    NewUser();
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(Run(c.args), c.status) << line;
    EXPECT_FALSE(Replaced()) << line;
    EXPECT_NE(Shown().find(c.readOnly + "が作成できません"), std::string::npos)
        << line << ": " << Shown();
    EXPECT_EQ(*files_->Find(c.readOnly), "older");
    files_->SetFaults(c.readOnly, {});
  }
}

// Every failure names the file it is about, and an empty option value is a
// usage error for every command.
TEST_F(CommandPromisesTest, EveryFailureNamesItsFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  files_->AddImage("short.sfc", MemoryImage::Of(Bytes(1000, 0)));
  FileFaults full;
  full.failWrite = 0;
  files_->SetFaults("full.bps", full);
  FileFaults refused;
  refused.refuseOpen = true;
  files_->SetFaults("nodir/x.bps", refused);
  const std::vector<Case> cases = {
      {{"patch", "-o", "x.bps", "short.sfc", kMonsterCsv},
       1,
       "zt8dump: short.sfc: ZT8(SFC)のファイルではありません"},
      {{"patch", "-o", "x.bps", "missing.smc", kMonsterCsv},
       1,
       "zt8dump: missing.smc: ファイルがオープンできません"},
      {{"patch", "-o", "x.bps", kRom, "missing.csv"},
       1,
       "missing.csv: 読み込めません"},
      {{"patch", "-o", "nodir/x.bps", kRom, kEditedCsv},
       1,
       "nodir/x.bpsが作成できません"},
      {{"patch", "-o", "full.bps", kRom, kEditedCsv},
       1,
       "full.bpsの書き込みに失敗"},
      {{"patch", "-o", "", kRom, kMonsterCsv}, 2, "--output"},
      {{"diff", "-o", "", "--format", "json", kRom, kOther}, 2, "--output-dir"},
      {{"diff", "short.sfc", kRom},
       2,
       "zt8dump: short.sfc: ZT8(SFC)のファイルではありません"},
      {{"info", "missing.smc"},
       1,
       "zt8dump: missing.smc: ファイルがオープンできません"},
  };
  for (const Case& c : cases) {
    NewUser();
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(Run(c.args), c.status) << line;
    EXPECT_NE(Shown().find(c.said), std::string::npos)
        << line << ": " << Shown();
    EXPECT_EQ(Shown().find('%'), std::string::npos) << line << ": " << Shown();
  }
}

// The temporary files that killed runs of any command left in a folder are
// removed by the next run of any command that writes there.
TEST_F(CommandPromisesTest, EveryCommandRemovesWhatKilledRunsLeft) {
  const std::vector<std::vector<std::string>> cases = {
      {kRom},
      {"diff", "--format", "json", kRom, kOther},
      {"patch", "-o", "x.bps", kRom, kEditedCsv},
      {"apply", "-o", "x.bps", kRom, kPatch},
  };
  for (const std::vector<std::string>& args : cases) {
    const std::vector<std::string> left = {
        TemporaryNameFor("MonsterData.txt", 1),
        TemporaryNameFor("ZT8Diff.json", 2), TemporaryNameFor("x.bps", 3)};
    for (const std::string& name : left) files_->AddFile(name, "left");
    NewUser();
    const std::string line = ::testing::PrintToString(args);
    EXPECT_NE(Run(args), 2) << line << ": " << Shown();
    for (const std::string& name : left) {
      EXPECT_EQ(files_->Find(name), nullptr) << line << ": " << name;
    }
  }
}

}  // namespace
}  // namespace zt8
