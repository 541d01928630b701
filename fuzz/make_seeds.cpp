// zt8-fuzz-seeds OUTDIR: writes the seed corpus of the fuzz targets, cut
// out of the sample ROM images, into OUTDIR/fixed_strings,
// OUTDIR/whole_run and OUTDIR/edit_reader (the sample image's exports),
// and small patches of each kind into OUTDIR/patch_reader.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "report/csv_report.h"
#include "report/json_report.h"
#include "rom/decode.h"
#include "rom/patch_format.h"
#include "rom/rom_image.h"
#include "rom/span_file.h"
#include "sample_rom.h"

namespace {

using zt8::sample::RomLayout;
using Bytes = std::vector<std::uint8_t>;

Bytes Slice(const Bytes& rom, std::size_t position, std::size_t count) {
  return Bytes(rom.begin() + position, rom.begin() + position + count);
}

// The string table up to its 959th terminator.
Bytes StringTable(const Bytes& rom, std::uint32_t header) {
  const std::size_t begin = header + zt8::FixedStringTableOffset;
  std::size_t end = begin;
  for (unsigned found = 0; end < rom.size() && found < zt8::FixedStringCount;
       ++end) {
    found += rom[end] == zt8::StringTerminator;
  }
  return Slice(rom, begin, end - begin);
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  if (!zt8::sample::WriteFileBytes(path.string(), bytes)) {
    std::fprintf(stderr, "zt8-fuzz-seeds: cannot write %s\n",
                 path.string().c_str());
    return false;
  }
  return true;
}

// The edit reader's seeds (byte 0 as in edit_reader_fuzz.cpp): the CSV
// exports, and the JSON exports cut to their first records, untouched and
// with an edit; the CSV and the JSON given together; a file given twice.
bool WriteEditSeeds(const std::filesystem::path& folder) {
  const Bytes rom = zt8::sample::BuildSampleRom({});
  zt8::RomImage image;
  std::vector<zt8::MonsterRecord> monsters;
  std::vector<zt8::ItemRecord> items;
  if (image.Open(std::make_unique<zt8::SpanFile>(rom)) != zt8::RomError::None ||
      zt8::DecodeMonsters(image, monsters) != zt8::RomError::None ||
      zt8::DecodeItems(image, items) != zt8::RomError::None) {
    std::fputs("zt8-fuzz-seeds: the sample image does not decode\n", stderr);
    return false;
  }
  const auto cut = [](const std::string& json, const char* list) {
    nlohmann::json document = nlohmann::json::parse(json);
    document[list].erase(document[list].begin() + 3, document[list].end());
    return document;
  };
  nlohmann::json monsterJson =
      cut(zt8::RenderMonsterJson(monsters), "monsters");
  nlohmann::json itemJson = cut(zt8::RenderItemJson(items), "items");
  const std::string monsterCsv = zt8::RenderMonsterCsv(monsters);
  const std::string itemCsv = zt8::RenderItemCsv(items);
  nlohmann::json edited = monsterJson;
  edited["monsters"][1]["attack"] = 1000;
  const auto seed = [](std::uint8_t flags, const std::string& first,
                       const std::string& second = {}) {
    Bytes bytes = {flags};
    bytes.insert(bytes.end(), first.begin(), first.end());
    if (flags == 1) {
      bytes.push_back(0xFF);
      bytes.insert(bytes.end(), second.begin(), second.end());
    }
    return bytes;
  };
  bool ok = true;
  ok &= Write(folder / "monsters-csv", seed(0, monsterCsv));
  ok &= Write(folder / "items-csv", seed(0, itemCsv));
  ok &= Write(folder / "monsters-json", seed(0, monsterJson.dump(2)));
  ok &= Write(folder / "items-json", seed(0, itemJson.dump(2)));
  ok &= Write(folder / "monsters-json-edited", seed(0, edited.dump()));
  ok &= Write(folder / "csv-and-json", seed(1, itemCsv, edited.dump(2)));
  ok &= Write(folder / "twice", seed(3, itemJson.dump()));
  return ok;
}

// The patch reader's seeds (byte 0 as in patch_reader_fuzz.cpp): patches of
// the tool's writers for the fuzz's base, with right CRC32s; and patches
// made by hand of every BPS action, of UPS hunks and of IPS runs and
// truncation, whose CRC32s the fuzz target mends (byte 0 = 7).
bool WritePatchSeeds(const std::filesystem::path& folder) {
  using zt8::fuzz::PatchFuzzBase;
  const Bytes base = PatchFuzzBase(64);
  Bytes edited = base;
  edited[0] ^= 1;
  edited[40] = 0;
  edited[63] ^= 0x80;
  Bytes longer = base;
  longer.resize(100, 7);
  const Bytes ipsBase = PatchFuzzBase(1024);
  Bytes ipsEdited = ipsBase;
  for (std::size_t i = 500; i < 540; ++i) ipsEdited[i] = 0;
  // A number below 128, the last (and only) byte of its form.
  const auto n = [](unsigned value) {
    return static_cast<std::uint8_t>(0x80 | value);
  };
  const Bytes footer(12, 0);
  const auto seed = [](std::uint8_t flags, const Bytes& patch) {
    Bytes bytes = {flags};
    Append(bytes, patch);
    return bytes;
  };
  Bytes actions = {'B', 'P', 'S', '1', n(64), n(40), n(3), 'a', 'b', 'c'};
  Append(actions, {n(7 << 2), n(3 << 2 | 1), 'w', 'x', 'y', 'z'});
  Append(actions, {n(7 << 2 | 2), n(30 << 1), n(11 << 2 | 3), n(10 << 1)});
  Append(actions, {n(7 << 2 | 2), n(5 << 1 | 1)});
  Append(actions, footer);
  Bytes ups = {'U', 'P', 'S', '1', n(64), n(80)};
  Append(ups, {n(3), 0x11, 0x22, 0, n(10), 5, 0, n(60), 1, 2, 0});
  Append(ups, footer);
  const Bytes ips = {'P', 'A', 'T', 'C', 'H', 0,   0,   9,    0, 2, 1, 2,
                     0,   0,   20,  0,   0,   1,   0,   0xEE, 0, 8, 0, 0,
                     3,   4,   5,   6,   'E', 'O', 'F', 0,    3, 0};
  bool ok = true;
  ok &= Write(folder / "bps", seed(0, zt8::MakeBpsPatch(base, edited)));
  ok &= Write(folder / "bps-longer", seed(0, zt8::MakeBpsPatch(base, longer)));
  ok &= Write(folder / "bps-actions", seed(7, actions));
  ok &= Write(folder / "ups", seed(7, ups));
  ok &= Write(folder / "ips",
              seed(2 << 3, *zt8::MakeIpsPatch(ipsBase, ipsEdited)));
  ok &= Write(folder / "ips-runs", seed(2 << 3, ips));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: zt8-fuzz-seeds OUTDIR\n", stderr);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out / "fixed_strings");
  std::filesystem::create_directories(out / "whole_run");
  std::filesystem::create_directories(out / "edit_reader");
  std::filesystem::create_directories(out / "patch_reader");

  struct Sample {
    const char* name;
    RomLayout layout;
    std::uint8_t layoutByte;
    bool worstCase;
  };
  const Sample samples[] = {
      {"4m", RomLayout::Plain4MiB, 0, false},
      {"4m-header", RomLayout::Headered4MiB, 1, false},
      {"6m", RomLayout::Plain6MiB, 2, false},
      {"worst-case", RomLayout::Plain4MiB, 0, true},
  };
  bool ok = WriteEditSeeds(out / "edit_reader");
  ok &= WritePatchSeeds(out / "patch_reader");
  for (const Sample& sample : samples) {
    zt8::sample::SampleOptions options;
    options.layout = sample.layout;
    options.worstCase = sample.worstCase;
    const Bytes rom = zt8::sample::BuildSampleRom(options);
    const std::uint32_t header =
        sample.layout == RomLayout::Headered4MiB ? zt8::CopierHeaderSize : 0;
    const Bytes table = StringTable(rom, header);

    // A whole run with each option set, and with each kind of injected
    // failure (the header bytes are those of whole_run_fuzz.cpp).
    struct RunSeed {
      const char* name;
      std::uint8_t optionsAndFolder;  // byte 0 without the image bits
      std::uint8_t fault;
      std::uint16_t number;
      std::uint8_t file;  // and bit 3: older files in the folder
    };
    const RunSeed runs[] = {
        {"text-sjis", 0 << 2, 0, 0, 0},
        {"text-utf8", 1 << 2 | 1 << 5, 0, 0, 0},
        {"all", 2 << 2 | 2 << 5, 0, 0, 0},
        {"all-utf8", 3 << 2 | 0x80, 0, 0, 0},
        {"exports", 4 << 2 | 1 << 5, 0, 0, 0},
        {"rom-seek", 2 << 2, 1, 2, 0},
        {"rom-read", 2 << 2, 2, 2, 0},
        {"refuse-create", 2 << 2, 3, 0, 1},
        {"fail-write", 2 << 2, 4, 0, 4},
        {"disk-full", 2 << 2, 5, 5000, 0},
        {"refuse-replace", 2 << 2, 6, 0, 3},
        // Over the files of an older run.
        {"older-all", 2 << 2, 0, 0, 8},
        {"older-disk-full", 1 << 2, 5, 5000, 8 | 1},
        {"older-set-end", 2 << 2, 7, 0, 8},
        {"older-fail-write", 4 << 2, 4, 0, 8 | 6},
    };
    for (const RunSeed& seed : runs) {
      // One large seed is enough: every file, no failure.
      if (sample.worstCase && std::string_view(seed.name) != "all") continue;
      Bytes run = {
          static_cast<std::uint8_t>(sample.layoutByte | seed.optionsAndFolder),
          seed.fault, static_cast<std::uint8_t>(seed.number & 0xFF),
          static_cast<std::uint8_t>(seed.number >> 8), seed.file};
      Append(run, Slice(rom, header + zt8::MonsterTableOffset,
                        zt8::MonsterRecordSize * zt8::MonsterCount));
      Append(run, Slice(rom, header + zt8::ItemTableOffset,
                        zt8::ItemRecordSize * 256));
      Append(run, table);
      ok &= Write(
          out / "whole_run" / (std::string(sample.name) + "-" + seed.name),
          run);
    }

    // Lookups of the first, the last, one past the last and a few between;
    // with no failure, and with the first seek or the first read failing
    // (byte 0 as in fixed_strings_fuzz.cpp).
    const std::uint8_t faults[] = {0, 1 << 1, 2 << 1};
    for (const std::uint8_t fault : faults) {
      Bytes lookups = {static_cast<std::uint8_t>((header != 0) | fault), 7};
      for (std::uint16_t n : {0, 958, 959, 1, 480, 957, 2, 65535}) {
        lookups.push_back(static_cast<std::uint8_t>(n & 0xFF));
        lookups.push_back(static_cast<std::uint8_t>(n >> 8));
      }
      Append(lookups, table);
      ok &= Write(out / "fixed_strings" /
                      (std::string(sample.name) + "-fault" +
                       std::to_string(fault >> 1 & 3)),
                  lookups);
    }
  }
  return ok ? 0 : 1;
}
