// zt8-e2e-rom OUT KIND [4m|4m-header|6m [SEED]]
// Writes the damaged or unusual ROM images that the end-to-end tests and the
// memory benchmark feed to the program. Everything in them is made up.
//
// KIND:
//   sample                 the ordinary sample image
//   noise                  every byte pseudo-random (the same bytes each time)
//   no-terminator          sample records, but no 0xAC from the string table
//                          to the end of the file
//   bad-name-first-monster monster 0 names string 959
//   bad-name-last-item     item 228 names string 959; no monster drops it
//   overlong-names         every string longer than a name field holds
//   long-table             random codes from the string table to the end of
//                          the file, with the 959 terminators spread evenly
//                          so that string 958 ends at the file's last byte
//   edited                 the sample with chosen edits, as a hack makes
//                          them: monster 0's attack + 1, item 228's price
//                          + 1000, the first code of the string monster 1
//                          is named by changed, and the 3 bytes at ROM
//                          offset EditedCode inverted
//
// SEED (1 by default) chooses the made-up names and records of the sample
// that every kind starts from: two seeds give two different images.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "rom/rom_image.h"
#include "sample_rom.h"

namespace {

using zt8::sample::RomLayout;

// xorshift32: deterministic on every platform.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed | 1u) {}
  std::uint8_t Byte() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<std::uint8_t>(state_ >> 24);
  }
  // Any code but the terminator.
  std::uint8_t Code() {
    std::uint8_t code = Byte();
    return code == zt8::StringTerminator ? 0x00 : code;
  }

 private:
  std::uint32_t state_;
};

int Usage() {
  std::fputs(
      "usage: zt8-e2e-rom OUT sample|noise|no-terminator|"
      "bad-name-first-monster|bad-name-last-item|overlong-names|long-table|"
      "edited "
      "[4m|4m-header|6m [SEED]]\n",
      stderr);
  return 2;
}

std::uint32_t HeaderOffsetOf(RomLayout layout) {
  return layout == RomLayout::Headered4MiB ? zt8::CopierHeaderSize : 0;
}

// The file position of the string table's first byte.
std::size_t TableStart(RomLayout layout) {
  return HeaderOffsetOf(layout) + zt8::FixedStringTableOffset;
}

void SetNameId(std::uint8_t* record, std::uint16_t id) {
  record[0] = static_cast<std::uint8_t>(id & 0xFF);
  record[1] = static_cast<std::uint8_t>(id >> 8);
}

std::uint8_t* Monster(std::vector<std::uint8_t>& rom, RomLayout layout,
                      unsigned i) {
  return rom.data() + HeaderOffsetOf(layout) + zt8::MonsterTableOffset +
         zt8::MonsterRecordSize * i;
}

std::uint8_t* Item(std::vector<std::uint8_t>& rom, RomLayout layout,
                   unsigned i) {
  return rom.data() + HeaderOffsetOf(layout) + zt8::ItemTableOffset +
         zt8::ItemRecordSize * i;
}

// Where the edited image's 3 changed bytes of "code" stand.
constexpr std::uint32_t EditedCode = 0x100000;

void Edit(std::vector<std::uint8_t>& rom, RomLayout layout) {
  constexpr std::size_t M = zt8::MonsterRecordSize, I = zt8::ItemRecordSize;
  zt8::MonsterRecord monster{};
  const std::span<std::uint8_t, M> monsterBytes(Monster(rom, layout, 0), M);
  zt8::UnpackMonsterRecord(monsterBytes, monster);
  monster.attack = static_cast<std::uint16_t>((monster.attack + 1) % 1024);
  if (!zt8::PackMonsterRecord(monster, monsterBytes)) std::abort();

  zt8::ItemRecord item{};
  const std::span<std::uint8_t, I> itemBytes(Item(rom, layout, 228), I);
  zt8::UnpackItemRecord(itemBytes, item);
  item.price = (item.price + 1000) & 0xFFFFFF;
  if (!zt8::PackItemRecord(item, itemBytes)) std::abort();

  // String n starts after the n-th terminator of the table.
  const std::uint8_t* named = Monster(rom, layout, 1);
  const unsigned n = named[0] | named[1] << 8;
  std::size_t at = TableStart(layout);
  for (unsigned seen = 0; seen < n; ++at) {
    if (rom[at] == zt8::StringTerminator) ++seen;
  }
  rom[at] = rom[at] == 0x43 ? 0x44 : 0x43;  // ア or イ

  for (std::size_t i = 0; i < 3; ++i) {
    rom[HeaderOffsetOf(layout) + EditedCode + i] ^= 0xFF;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    return Usage();
  }
  const std::string out = argv[1];
  const std::string kind = argv[2];
  const std::string layoutName = argc >= 4 ? argv[3] : "4m";
  RomLayout layout = RomLayout::Plain4MiB;
  if (layoutName == "4m-header") {
    layout = RomLayout::Headered4MiB;
  } else if (layoutName == "6m") {
    layout = RomLayout::Plain6MiB;
  } else if (layoutName != "4m") {
    return Usage();
  }

  zt8::sample::SampleOptions options;
  options.layout = layout;
  if (argc == 5) {
    char* end = nullptr;
    const unsigned long seed = std::strtoul(argv[4], &end, 10);
    if (*argv[4] == '\0' || *end != '\0' || seed > 0xFFFFFFFFul) {
      return Usage();
    }
    options.seed = static_cast<std::uint32_t>(seed);
  }
  std::vector<std::uint8_t> rom = zt8::sample::BuildSampleRom(options);
  Noise noise(static_cast<std::uint32_t>(rom.size()));
  const std::size_t tableStart = TableStart(layout);

  if (kind == "sample") {
  } else if (kind == "noise") {
    for (std::uint8_t& byte : rom) {
      byte = noise.Byte();
    }
  } else if (kind == "no-terminator") {
    for (std::size_t at = tableStart; at < rom.size(); ++at) {
      rom[at] = noise.Code();
    }
  } else if (kind == "bad-name-first-monster") {
    SetNameId(Monster(rom, layout, 0), zt8::FixedStringCount);
  } else if (kind == "bad-name-last-item") {
    SetNameId(Item(rom, layout, zt8::ItemCount - 1), zt8::FixedStringCount);
    constexpr std::size_t DropItemByte = 12;
    for (unsigned i = 0; i < zt8::MonsterCount; ++i) {
      std::uint8_t& drop = Monster(rom, layout, i)[DropItemByte];
      if (drop == zt8::ItemCount - 1) {
        drop = 0;
      }
    }
  } else if (kind == "overlong-names") {
    // Even strings: 40 × ア, cut to 15 (30 bytes). Odd strings: 14 × ア,
    // the placeholder [80] that no longer fits, then イ that would.
    std::vector<std::vector<std::uint8_t>> strings(zt8::FixedStringCount);
    for (std::size_t n = 0; n < strings.size(); ++n) {
      if (n % 2 == 0) {
        strings[n].assign(40, 0x43);
      } else {
        strings[n].assign(14, 0x43);
        strings[n].push_back(0x80);
        strings[n].insert(strings[n].end(), 20, 0x44);
      }
    }
    zt8::sample::RomBuilder builder(layout);
    builder.bytes() = std::move(rom);
    builder.PutStrings(strings);
    rom = std::move(builder.bytes());
  } else if (kind == "long-table") {
    const std::size_t length = rom.size() - tableStart;
    for (std::size_t at = tableStart; at < rom.size(); ++at) {
      rom[at] = noise.Code();
    }
    for (std::size_t n = 1; n <= zt8::FixedStringCount; ++n) {
      rom[tableStart + length * n / zt8::FixedStringCount - 1] =
          zt8::StringTerminator;
    }
  } else if (kind == "edited") {
    Edit(rom, layout);
  } else {
    return Usage();
  }

  if (!zt8::sample::WriteFileBytes(out, rom)) {
    std::fprintf(stderr, "zt8-e2e-rom: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
