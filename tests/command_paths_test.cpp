// The paths of the command line, in every build: an argument that begins
// with '/' is a path for every command, never an option, and the dump's
// output folder is the one the command line named, wherever the dialog
// that asks for the ROM moves the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/parse_arguments.h"
#include "app/run_sequence.h"
#include "platform/memory/memory_file_system.h"
#include "platform/native_file_system.h"
#include "report/csv_report.h"
#include "rom/decode.h"
#include "rom/rom_image.h"
#include "rom/span_file.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

namespace fs = std::filesystem;

// CLI11 takes "/o:x" as -o where Windows-style options are allowed, as
// they are by default on Windows: the parser every command goes through
// allows none, whatever the app it is given allows.
TEST(CommandPaths, ASlashBeginsAPathEvenWhereTheAppWouldTakeItAsAnOption) {
  CLI::App app("test", "test");
  app.allow_windows_style_options(true);
  bool json = false;
  std::string out;
  std::string format;
  std::vector<std::string> paths;
  app.add_flag("--json", json);
  app.add_option("-o,--output", out);
  app.add_option("--format", format);
  app.add_option("PATHS", paths);
  const std::vector<std::string> args = {"/json", "/format:html", "/o:x.bps",
                                         "/o", "/PATH"};
  ParseArguments(app, args);
  EXPECT_EQ(paths, args);
  EXPECT_FALSE(json);
  EXPECT_EQ(out, "");
  EXPECT_EQ(format, "");
}

// Each command, run as the program runs it, on files whose paths begin
// with '/': each such argument is taken as the path it is.
TEST(CommandPaths, EveryCommandTakesASlashPathAsAPath) {
  const std::vector<std::uint8_t> rom = sample::BuildSampleRom({});
  RomImage image;
  ASSERT_EQ(image.Open(std::make_unique<SpanFile>(rom)), RomError::None);
  std::vector<MonsterRecord> monsters;
  ASSERT_EQ(DecodeMonsters(image, monsters), RomError::None);
  const struct {
    std::vector<std::string> args;
    std::string shown;  // a piece of what it shows
  } cases[] = {
      {{"info", "/PATH"}, " /PATH\nsize: "},
      {{"info", "/json"}, " /json\nsize: "},
      {{"diff", "/PATH", "/json"}, " /PATH\nnew romHashes"},
      {{"patch", "-o", "/o:x.bps", "/PATH", "/format:html"},
       "変更はありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    MemoryFileSystem files;
    files.AddImage("/PATH", MemoryImage::Of(rom));
    files.AddImage("/json", MemoryImage::Of(rom));
    files.AddFile("/format:html", RenderMonsterCsv(monsters));
    test::RecordingUserInterface user;
    EXPECT_EQ(RunProgram(files, user, c.args), 0);
    std::string shown;
    for (const std::string& text : user.printed) shown += text;
    for (const std::string& text : user.usage) shown += text;
    for (const test::ShownMessage& message : user.shown) {
      shown += message.utf8Text;
    }
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
  }
}

// The user browses in the dialog, which moves the current folder as it
// goes (Windows' open dialog does).
class BrowsingUserInterface final : public UserInterface {
 public:
  BrowsingUserInterface(test::RecordingUserInterface& user, fs::path browsed,
                        std::string rom)
      : user_(user), browsed_(std::move(browsed)), rom_(std::move(rom)) {}
  bool ChooseRomFile(std::string& path) override {
    fs::current_path(browsed_);
    path = rom_;
    return true;
  }
  void ShowMessage(const Message& message) override {
    user_.ShowMessage(message);
  }
  void ShowUsage(std::string_view text, bool error) override {
    user_.ShowUsage(text, error);
  }
  bool KeepOutputOff(const FileIdentity& file) override {
    return user_.KeepOutputOff(file);
  }
  bool PrintText(std::string_view text) override {
    return user_.PrintText(text);
  }

 private:
  test::RecordingUserInterface& user_;
  fs::path browsed_;
  std::string rom_;
};

// The current folder, changed for the test's time.
struct CurrentFolder {
  explicit CurrentFolder(const fs::path& folder) { fs::current_path(folder); }
  ~CurrentFolder() { fs::current_path(old); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  fs::path old = fs::current_path();
};

TEST(CommandPaths,
     TheOutputFolderIsWhereTheProgramStartedNotWhereTheDialogWent) {
  test::ScratchDir dir;
  const fs::path start = dir.path() / "start";
  const fs::path browsed = dir.path() / "browsed";
  for (const fs::path& folder : {start / "out", browsed / "out"}) {
    fs::create_directories(folder);
  }
  const fs::path rom = browsed / "rom.smc";
  test::WriteBytes(rom, sample::BuildSampleRom({}));
  const CurrentFolder current(start);
  NativeFileSystem disk;
  // Each spelling of a folder relative to where the program started.
  for (const char* out : {"out", "./out", "out/", "../start/out"}) {
    SCOPED_TRACE(out);
    fs::current_path(start);
    test::RecordingUserInterface recorded;
    BrowsingUserInterface user(recorded, browsed, rom.string());
    EXPECT_EQ(RunProgram(disk, user, {"-o", out, "--format", "csv"}), 0);
    ASSERT_EQ(recorded.shown.size(), 1u);
    EXPECT_EQ(recorded.shown[0].text, messages::kDone.text);
    EXPECT_TRUE(fs::exists(start / "out" / MonsterCsvName));
    EXPECT_TRUE(fs::is_empty(browsed / "out"));
    fs::remove_all(start / "out");
    fs::create_directory(start / "out");
  }
  // Without -o the reports go to the current folder after the dialog.
  fs::current_path(start);
  test::RecordingUserInterface recorded;
  BrowsingUserInterface user(recorded, browsed, rom.string());
  EXPECT_EQ(RunProgram(disk, user, {"--format", "csv"}), 0);
  EXPECT_TRUE(fs::exists(browsed / MonsterCsvName));
  EXPECT_FALSE(fs::exists(start / MonsterCsvName));
}

}  // namespace
}  // namespace zt8
