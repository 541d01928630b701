// A patch where a ROM is read, on files in memory: for each format (BPS and
// IPS made by our writers, UPS by the tests' own writer) and each layout,
// the dump, diff and info of the base and the patch are those of the
// patched file, and apply writes it; patch --base round-trips; and every
// refusal names the patch, exits as said and writes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "platform/memory/memory_file_system.h"
#include "report/csv_report.h"
#include "rom/decode.h"
#include "rom/patch_format.h"
#include "rom/rom_image.h"
#include "rom/span_file.h"
#include "sample_rom.h"
#include "support/patch_appliers.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sample::RomLayout;

std::string Hex32(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

struct Images {
  Bytes base;       // the base file, its copier header among its bytes
  Bytes target;     // the patched file: the base's header, then the target
  Bytes baseImage;  // without the header
  Bytes targetImage;
};

Images MakeImages(RomLayout layout) {
  Images images;
  images.base = sample::BuildSampleRom({.layout = layout, .seed = 1});
  const Bytes other = sample::BuildSampleRom({.layout = layout, .seed = 2});
  const std::size_t header = layout == RomLayout::Headered4MiB ? 512 : 0;
  images.baseImage.assign(images.base.begin() + header, images.base.end());
  images.targetImage.assign(other.begin() + header, other.end());
  images.target.assign(images.base.begin(), images.base.begin() + header);
  images.target.insert(images.target.end(), images.targetImage.begin(),
                       images.targetImage.end());
  return images;
}

Bytes MakePatch(const std::string& format, const Images& images) {
  if (format == "bps") {
    return MakeBpsPatch(images.baseImage, images.targetImage);
  }
  if (format == "ips")
    return *MakeIpsPatch(images.baseImage, images.targetImage);
  return test::MakeUps(images.baseImage, images.targetImage);
}

class SoftPatchTest : public ::testing::Test {
 protected:
  void Reset() {
    files = std::make_unique<MemoryFileSystem>();
    user = std::make_unique<test::RecordingUserInterface>();
    for (const char* folder : {"a", "b"}) files->AddFolder(folder);
  }
  void Put(const std::string& path, const Bytes& bytes) {
    files->AddFile(path, std::string(bytes.begin(), bytes.end()));
  }
  int Run(const std::vector<std::string>& args) {
    user = std::make_unique<test::RecordingUserInterface>();
    return RunProgram(*files, *user, args);
  }
  std::string Shown() const {
    std::string all;
    for (const std::string& text : user->printed) all += text;
    for (const std::string& text : user->usage) all += text;
    for (const test::ShownMessage& message : user->shown) {
      all += message.utf8Text + "\n";
    }
    return all;
  }
  std::string File(const std::string& path) const {
    const std::string* bytes = files->Find(path);
    return bytes ? *bytes : std::string("(none)");
  }

  std::unique_ptr<MemoryFileSystem> files;
  std::unique_ptr<test::RecordingUserInterface> user;
};

// The info of the patched image, without what names the files given.
nlohmann::json ImageKeys(const std::string& text) {
  nlohmann::json json = nlohmann::json::parse(text);
  for (const char* key : {"file", "patch", "applies"}) json.erase(key);
  return json;
}

TEST_F(SoftPatchTest, BaseAndPatchAreThePatchedFileEverywhere) {
  const char* outputs[] = {
      "MonsterData.txt",  "ItemData.txt",  "MonsterData.csv", "ItemData.csv",
      "MonsterData.json", "ItemData.json", "ZT8Data.html"};
  for (const RomLayout layout :
       {RomLayout::Plain4MiB, RomLayout::Headered4MiB, RomLayout::Plain6MiB}) {
    const Images images = MakeImages(layout);
    for (const std::string format : {"bps", "ips", "ups"}) {
      SCOPED_TRACE(format + " layout " +
                   std::to_string(static_cast<int>(layout)));
      Reset();
      const std::string hack = "hack." + format;
      Put("base.smc", images.base);
      Put("target.smc", images.target);
      Put(hack, MakePatch(format, images));

      // The dump, with every format.
      ASSERT_EQ(Run({"--format", "all", "-o", "a", "target.smc"}), 0);
      ASSERT_EQ(Run({"--format", "all", "-o", "b", "--base", "base.smc", hack}),
                0)
          << Shown();
      for (const char* name : outputs) {
        EXPECT_EQ(File(std::string("a/") + name),
                  File(std::string("b/") + name))
            << name;
      }
      // diff: the listing and its status; the CSV names no file.
      const int status =
          Run({"diff", "--format", "csv", "-o", "a", "base.smc", "target.smc"});
      EXPECT_EQ(status, 1);
      EXPECT_EQ(Run({"diff", "--format", "csv", "-o", "b", "base.smc", hack}),
                status)
          << Shown();
      EXPECT_EQ(File("a/ZT8Diff.csv"), File("b/ZT8Diff.csv"));
      // info: every key of the patched image's.
      ASSERT_EQ(Run({"info", "--json", "target.smc"}), 0);
      const std::string plain =
          user->usage.empty() ? user->printed.at(0) : user->usage.at(0);
      ASSERT_EQ(Run({"info", "--json", "--base", "base.smc", hack}), 0);
      const std::string patched =
          user->usage.empty() ? user->printed.at(0) : user->usage.at(0);
      EXPECT_EQ(ImageKeys(patched), ImageKeys(plain));
      const nlohmann::json facts = nlohmann::json::parse(patched);
      EXPECT_EQ(facts["applies"], true);
      EXPECT_EQ(facts["patch"]["format"], format);
      if (format != "ips") {
        EXPECT_EQ(facts["patch"]["sourceCrc32"],
                  Hex32(test::Crc32Of(images.baseImage)));
        EXPECT_EQ(facts["patch"]["targetCrc32"],
                  Hex32(test::Crc32Of(images.targetImage)));
        EXPECT_EQ(facts["patch"]["patchCrc32Valid"], true);
      }
      // apply: the patched file, its copier header kept.
      ASSERT_EQ(Run({"apply", "-o", "out.smc", "base.smc", hack}), 0)
          << Shown();
      EXPECT_EQ(File("out.smc"),
                std::string(images.target.begin(), images.target.end()));
    }
  }
}

// Edits exported from a hack's image make, with --base, one patch for the
// clean ROM: applied to it, the edited hack.
TEST_F(SoftPatchTest, PatchWithBaseGoesFromTheCleanRom) {
  const Images images = MakeImages(RomLayout::Headered4MiB);
  Reset();
  Put("base.smc", images.base);
  Put("target.smc", images.target);
  Put("hack.bps", MakePatch("bps", images));
  RomImage rom;
  ASSERT_EQ(rom.Open(std::make_unique<SpanFile>(images.target)),
            RomError::None);
  std::vector<MonsterRecord> monsters;
  std::vector<ItemRecord> items;
  ASSERT_EQ(DecodeTables(rom, monsters, items).First(), RomError::None);
  monsters[3].attack = monsters[3].attack == 7 ? 8 : 7;
  files->AddFile("edited.csv", RenderMonsterCsv(monsters));

  ASSERT_EQ(Run({"patch", "-o", "edited.smc", "target.smc", "edited.csv"}), 0)
      << Shown();
  ASSERT_EQ(Run({"patch", "--base", "base.smc", "-o", "hack2.bps", "hack.bps",
                 "edited.csv"}),
            0)
      << Shown();
  const std::string patch = File("hack2.bps");
  const Bytes edited =
      test::ApplyBps(Bytes(patch.begin(), patch.end()), images.baseImage);
  const std::string want = File("edited.smc");
  EXPECT_EQ(std::string(edited.begin(), edited.end()), want.substr(512));
}

// Every refusal names the file it is about, exits as said, and writes
// nothing.
TEST_F(SoftPatchTest, RefusalsNameThePatchAndWriteNothing) {
  const Images images = MakeImages(RomLayout::Plain4MiB);
  Reset();
  Put("base.smc", images.base);
  Put("target.smc", images.target);
  const Bytes other = sample::BuildSampleRom({.seed = 3});
  Put("other.smc", other);
  Put("hack.bps", MakePatch("bps", images));
  Put("hack.ups", MakePatch("ups", images));
  Put("hack.ips", MakePatch("ips", images));
  Bytes cut = MakePatch("bps", images);
  cut.resize(cut.size() / 2);
  Put("cut.bps", cut);
  Bytes bad = MakePatch("bps", images);
  bad[bad.size() - 1] ^= 1;  // the patch's own CRC-32
  Put("bad.bps", bad);
  // An IPS patch that cuts the image to 1,000 bytes.
  Put("short.ips",
      Bytes{'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F', 0x00, 0x03, 0xE8});
  files->AddFile("notes.txt", "not a patch");
  files->AddFile("exists.smc", "older");
  const std::string wrong =
      "このパッチの元の ROM ではありません (パッチの元: CRC-32 " +
      Hex32(test::Crc32Of(images.baseImage)) + "、--base: CRC-32 " +
      Hex32(test::Crc32Of(other)) + ")";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"hack.bps"},
       2,
       "hack.bps: パッチです。元の ROM を --base で指定してください"},
      {{"--base", "base.smc", "target.smc"},
       2,
       "--base: target.smc is no patch"},
      {{"--base", "other.smc", "hack.bps"}, 1, "zt8dump: hack.bps: " + wrong},
      {{"--base", "other.smc", "hack.ups"}, 1, "zt8dump: hack.ups: " + wrong},
      {{"--base", "target.smc", "hack.ups"},
       1,
       "zt8dump: hack.ups: --base の ROM にはこのパッチがすでに当たっています"},
      {{"--base", "base.smc", "cut.bps"}, 1, "zt8dump: cut.bps: パッチの"},
      {{"--base", "base.smc", "bad.bps"},
       1,
       "zt8dump: bad.bps: パッチの CRC-32 が正しくありません"},
      {{"--base", "base.smc", "short.ips"},
       1,
       "zt8dump: short.ips: ZT8(SFC)のファイルではありません"},
      {{"--base", "hack.ips", "hack.bps"},
       1,
       "zt8dump: hack.ips: --base にはパッチではなく ROM を指定してください"},
      {{"--base", "missing.smc", "hack.bps"},
       1,
       "zt8dump: missing.smc: ファイルがオープンできません"},
      {{"diff", "hack.bps", "target.smc"}, 2, "hack.bps: パッチです"},
      {{"diff", "other.smc", "hack.bps"}, 2, "zt8dump: hack.bps: " + wrong},
      {{"apply", "-o", "x.smc", "other.smc", "hack.bps"},
       1,
       "zt8dump: hack.bps: " + wrong},
      {{"apply", "-o", "x.smc", "base.smc", "notes.txt"},
       1,
       "zt8dump: notes.txt: パッチではありません"},
      {{"apply", "--force", "-o", "hack.bps", "base.smc", "hack.bps"},
       1,
       "hack.bps: パッチには書き出せません"},
      {{"apply", "--force", "-o", "base.smc", "base.smc", "hack.bps"},
       1,
       "base.smc: 元の ROM には書き出せません"},
      {{"apply", "-o", "exists.smc", "base.smc", "hack.bps"},
       1,
       "exists.smc: すでにあります"},
  };
  for (const Case& c : cases) {
    const std::string line = ::testing::PrintToString(c.args);
    const std::size_t before = files->events().size();
    EXPECT_EQ(Run(c.args), c.status) << line;
    EXPECT_NE(Shown().find(c.said), std::string::npos)
        << line << ": " << Shown();
    for (std::size_t i = before; i < files->events().size(); ++i) {
      EXPECT_NE(files->events()[i].call, MemoryFileSystem::Call::Replace)
          << line;
    }
  }
  EXPECT_EQ(File("exists.smc"), "older");
}

// An IPS patch made for the file with its copier header (its offsets
// counted with the header) is applied as every patch is, to the image
// without it, and a note says what it seems to be.
TEST_F(SoftPatchTest, AnIpsMadeForTheHeaderedFileIsNoted) {
  const Images images = MakeImages(RomLayout::Headered4MiB);
  Reset();
  Put("base.smc", images.base);
  Put("headered.ips", *MakeIpsPatch(images.base, images.target));
  const std::string note = "コピーヘッダー付きの ROM に合わせて";
  ASSERT_EQ(Run({"apply", "-o", "out.smc", "base.smc", "headered.ips"}), 0)
      << Shown();
  EXPECT_NE(Shown().find(note), std::string::npos) << Shown();
  ASSERT_EQ(Run({"info", "--json", "--base", "base.smc", "headered.ips"}), 0);
  EXPECT_NE(Shown().find(note), std::string::npos) << Shown();
  // A patch made for the image itself gives no note.
  Put("plain.ips", MakePatch("ips", images));
  ASSERT_EQ(Run({"apply", "-o", "out2.smc", "base.smc", "plain.ips"}), 0);
  EXPECT_EQ(Shown().find(note), std::string::npos) << Shown();
}

}  // namespace
}  // namespace zt8
