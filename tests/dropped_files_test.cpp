// Files dropped on the Windows program: each file's kind by its content, and
// the command and arguments the kinds together make, on files in memory. The
// last case runs what a drop makes through the program.
#include "app/dropped_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/run_sequence.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using Strings = std::vector<std::string>;

// rom.smc (a sample image) and its CSV and JSON exports, as the dump wrote
// them, in `files`.
void AddSampleAndExports(MemoryFileSystem& files) {
  files.AddImage("rom.smc", MemoryImage::Of(sample::BuildSampleRom({})));
  test::RecordingUserInterface user;
  ASSERT_EQ(RunProgram(files, user, {"--format", "csv,json", "rom.smc"}), 0);
}

TEST(DroppedFilesTest, KindsAreToldByContent) {
  MemoryFileSystem files;
  AddSampleAndExports(files);
  const std::string monsters = files.files().at("MonsterData.csv");
  const std::string itemsJson = files.files().at("ItemData.json");
  files.AddFile("plain.smc", std::string(PlainRomSize, '\0'));
  files.AddFile("header.smc", std::string(HeaderedRomSize, '\0'));
  files.AddFile("large.bin", std::string(LargeRomSize, 'x'));
  files.AddFile("long.smc", std::string(PlainRomSize + 1, '\0'));
  files.AddFile("a.bps", "BPS1\x80\x80");
  files.AddFile("a.ups", "UPS1");
  files.AddFile("a.ips", "PATCHEOF");
  files.AddFile("short.bps", "BPS");
  // A patch's first bytes decide though the size is a ROM's.
  files.AddFile("big.ips", "PATCH" + std::string(PlainRomSize - 5, '\0'));
  files.AddFile("renamed.txt", monsters);
  files.AddFile("items.json", itemsJson);
  // A deep JSON is still an edits file: patch tells what is wrong with it.
  files.AddFile("deep.json", "{\"items\":" + std::string(300, '[') + "}");
  files.AddFile("other.csv", "name,value\r\na,1\r\n");
  files.AddFile("neither.json", "{\"things\": []}");
  files.AddFile("both.json", "{\"monsters\": [], \"items\": []}");
  files.AddFile("empty", "");
  files.AddFolder("folder");

  const std::pair<const char*, DroppedKind> cases[] = {
      {"rom.smc", DroppedKind::Rom},
      {"plain.smc", DroppedKind::Rom},
      {"header.smc", DroppedKind::Rom},
      {"large.bin", DroppedKind::Rom},
      {"long.smc", DroppedKind::Other},
      {"a.bps", DroppedKind::Patch},
      {"a.ups", DroppedKind::Patch},
      {"a.ips", DroppedKind::Patch},
      {"short.bps", DroppedKind::Other},
      {"big.ips", DroppedKind::Patch},
      {"MonsterData.csv", DroppedKind::Edits},
      {"ItemData.csv", DroppedKind::Edits},
      {"MonsterData.json", DroppedKind::Edits},
      {"renamed.txt", DroppedKind::Edits},
      {"items.json", DroppedKind::Edits},
      {"deep.json", DroppedKind::Edits},
      {"other.csv", DroppedKind::Other},
      {"neither.json", DroppedKind::Other},
      {"both.json", DroppedKind::Other},
      {"empty", DroppedKind::Other},
      {"folder", DroppedKind::Other},
      {"missing.smc", DroppedKind::Other},
  };
  for (const auto& [path, kind] : cases) {
    EXPECT_EQ(KindOfDroppedFile(files, path), kind) << path;
  }
}

TEST(DroppedFilesTest, OnlyFilesAreTakenForADrop) {
  EXPECT_TRUE(AreDroppedFiles({"C:\\roms\\a.smc"}));
  EXPECT_TRUE(AreDroppedFiles({"/roms/a.smc", "/roms/b.smc"}));
  EXPECT_FALSE(AreDroppedFiles({}));
  EXPECT_FALSE(AreDroppedFiles({"info", "a.smc"}));
  EXPECT_FALSE(AreDroppedFiles({"a.smc", "--format", "all"}));
  EXPECT_FALSE(AreDroppedFiles({"-o", "out", "a.smc"}));
  EXPECT_FALSE(AreDroppedFiles({"a.smc", ""}));
}

TEST(DroppedFilesTest, KindsChooseTheCommand) {
  using K = DroppedKind;
  MemoryFileSystem files;
  files.AddFolder("roms");
  struct Case {
    std::vector<DroppedFile> dropped;
    Strings arguments;  // empty: refused
  };
  const Case cases[] = {
      // One file: the dump, which tells what is wrong with one of no kind.
      {{{"roms/ZT8.smc", K::Rom, 5}}, {"roms/ZT8.smc"}},
      {{{"odd.bin", K::Other, 5}}, {"odd.bin"}},
      // A ROM and a patch, in either order.
      {{{"a.smc", K::Rom, 1}, {"a.bps", K::Patch, 2}},
       {"--base", "a.smc", "a.bps"}},
      {{{"a.ips", K::Patch, 1}, {"a.smc", K::Rom, 2}},
       {"--base", "a.smc", "a.ips"}},
      // Two ROMs: the older first whatever the order; at the same time, the
      // order given.
      {{{"new.smc", K::Rom, 9}, {"old.smc", K::Rom, 3}},
       {"diff", "old.smc", "new.smc"}},
      {{{"old.smc", K::Rom, 3}, {"new.smc", K::Rom, 9}},
       {"diff", "old.smc", "new.smc"}},
      {{{"b.smc", K::Rom, 4}, {"a.smc", K::Rom, 4}},
       {"diff", "b.smc", "a.smc"}},
      // A ROM and edits, in any order: a .bps named after the ROM, in the
      // current folder.
      {{{"m.csv", K::Edits, 1}, {"roms/ZT8.smc", K::Rom, 2}},
       {"patch", "-o", "ZT8.bps", "roms/ZT8.smc", "m.csv"}},
      {{{"roms/my.rom.sfc", K::Rom, 1},
        {"m.csv", K::Edits, 1},
        {"i.json", K::Edits, 1}},
       {"patch", "-o", "my.rom.bps", "roms/my.rom.sfc", "m.csv", "i.json"}},
      {{{"noext", K::Rom, 1}, {"m.csv", K::Edits, 1}},
       {"patch", "-o", "noext.bps", "noext", "m.csv"}},
      {{{".smc", K::Rom, 1}, {"m.csv", K::Edits, 1}},
       {"patch", "-o", ".smc.bps", ".smc", "m.csv"}},
      // Anything else.
      {{{"a.bps", K::Patch, 1}}, {}},
      {{{"m.csv", K::Edits, 1}}, {}},
      {{{"m.csv", K::Edits, 1}, {"i.csv", K::Edits, 1}}, {}},
      {{{"a.bps", K::Patch, 1}, {"b.bps", K::Patch, 1}}, {}},
      {{{"a.smc", K::Rom, 1}, {"b.smc", K::Rom, 2}, {"c.smc", K::Rom, 3}}, {}},
      {{{"a.smc", K::Rom, 1}, {"a.bps", K::Patch, 1}, {"b.bps", K::Patch, 1}},
       {}},
      {{{"a.smc", K::Rom, 1}, {"a.bps", K::Patch, 1}, {"m.csv", K::Edits, 1}},
       {}},
      {{{"a.smc", K::Rom, 1}, {"x.txt", K::Other, 1}}, {}},
      {{{"a.smc", K::Rom, 1}, {"m.csv", K::Edits, 1}, {"x", K::Other, 1}}, {}},
      {{{"a.smc", K::Rom, 1}, {"b.smc", K::Rom, 1}, {"m.csv", K::Edits, 1}},
       {}},
      {{{"x", K::Other, 1}, {"y", K::Other, 1}}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const DroppedFile& file : c.dropped) shown += file.path + " ";
    SCOPED_TRACE(shown);
    const DropRoute route = RouteDroppedFiles(c.dropped, files);
    EXPECT_EQ(route.refused, c.arguments.empty());
    EXPECT_EQ(route.arguments, c.arguments);
  }
}

TEST(DroppedFilesTest, APatchNeverReplacesAFile) {
  MemoryFileSystem files;
  const std::vector<DroppedFile> dropped{{"roms/ZT8.smc", DroppedKind::Rom, 1},
                                         {"m.csv", DroppedKind::Edits, 1}};
  const auto out = [&] { return RouteDroppedFiles(dropped, files).arguments; };
  EXPECT_EQ(out().at(2), "ZT8.bps");
  files.AddFile("ZT8.bps", "old");
  EXPECT_EQ(out().at(2), "ZT8-2.bps");
  // A folder of the name is taken too; the numbers go on past any gap's
  // start.
  files.AddFolder("ZT8-2.bps");
  files.AddFile("ZT8-4.bps", "old");
  EXPECT_EQ(out().at(2), "ZT8-3.bps");
}

TEST(DroppedFilesTest, TwoDropsOfARomAndEditsWriteTwoPatches) {
  MemoryFileSystem files;
  AddSampleAndExports(files);
  nlohmann::json items =
      nlohmann::json::parse(files.files().at("ItemData.json"));
  items["items"][0]["price"] = items["items"][0]["price"] == 12345 ? 1 : 12345;
  files.AddFile("edited.json", items.dump());
  const std::vector<std::string> paths{"edited.json", "rom.smc"};
  for (const char* expected : {"rom.bps", "rom-2.bps"}) {
    std::vector<DroppedFile> dropped;
    for (const std::string& path : paths) {
      dropped.push_back({path, KindOfDroppedFile(files, path), 0});
    }
    const DropRoute route = RouteDroppedFiles(dropped, files);
    ASSERT_FALSE(route.refused);
    test::RecordingUserInterface user;
    EXPECT_EQ(RunProgram(files, user, route.arguments), 0)
        << route.arguments[2];
    EXPECT_EQ(route.arguments[2], expected);
    ASSERT_TRUE(files.files().contains(expected));
  }
  EXPECT_EQ(files.files().at("rom.bps"), files.files().at("rom-2.bps"));
}

}  // namespace
}  // namespace zt8
