#include "sample_rom.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "field_coverage.h"
#include "rom/rom_image.h"

namespace zt8::sample {
namespace {

// A small deterministic generator (the same numbers on every platform).
class Random {
 public:
  // Seed 0 starts at state 1. A state of zero would stay zero, since shifting and XORing zero
  // gives zero again.
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Gives 0 to n - 1; n must not be zero.
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint32_t state_;
};

// Writes `width` bits of `value` into a little-endian bit string.
void PutBits(std::uint8_t* bytes, unsigned low, unsigned width,
             std::uint32_t value) {
  // Bits are only ever set, so the target must be zero beforehand, and bits of the value above the
  // width are dropped. A field may cross bytes: low 48 with width 9 fills byte 6 and the lowest
  // bit of byte 7.
  for (unsigned b = 0; b < width; ++b) {
    const unsigned bit = low + b;
    if ((value >> b) & 1u) {
      bytes[bit / 8] =
          static_cast<std::uint8_t>(bytes[bit / 8] | 1u << bit % 8);
    }
  }
}

// Codes of characters a made-up name can hold: kana, voiced kana, letters.
std::uint8_t NameCode(Random& random) {
  static constexpr std::uint8_t Ranges[][2] = {
      {0x0C, 0x39}, {0x43, 0x79}, {0x87, 0xAA}, {0xC9, 0xFB}};
  // Each code takes two draws, one for the range and one inside it. Both ends are included: 0x0C
  // to 0x39 gives Below(46), whose largest result, 45, lands on 0x39.
  const auto& range = Ranges[random.Below(4)];
  return static_cast<std::uint8_t>(range[0] +
                                   random.Below(range[1] - range[0] + 1u));
}

// Writes the cartridge header of the layout, with a checksum that matches
// the image as it now is. A checksum and its complement always add 0xFF +
// 0xFF to the sum, so the sum is taken with a placeholder pair in place.
void PutCartridgeHeader(RomBuilder& rom, RomLayout layout) {
  const bool large = layout == RomLayout::Plain6MiB;
  std::array<std::uint8_t, 32> header{};
  // The spaces pad the title up to byte 0x14; every byte from 0x15 on is assigned below. The copy
  // leaves out the terminating zero of SampleTitle.
  header.fill(' ');
  std::memcpy(header.data(), SampleTitle, sizeof SampleTitle - 1);
  header[0x15] = large ? 0x35 : 0x31;  // ExHiROM or HiROM, fast ROM
  header[0x16] = 0x02;                 // ROM, RAM and battery
  // Both size bytes are powers of two in KiB: 0x0C means 4096 KiB and 0x03 means 8 KiB, so 6 MiB
  // has no exact code.
  header[0x17] = large ? 0x0D : 0x0C;  // 8 MiB (rounded up) or 4 MiB
  header[0x18] = 0x03;                 // 8 KiB of RAM
  header[0x19] = 0x00;                 // Japan
  header[0x1A] = 0x00;
  header[0x1B] = 0x00;
  header[0x1C] = 0xFF;  // complement
  header[0x1D] = 0xFF;
  header[0x1E] = 0x00;  // checksum
  header[0x1F] = 0x00;
  const std::uint32_t at = large ? SampleExHiRomHeader : SampleHiRomHeader;
  rom.Put(at, header.data(), header.size());
  const std::uint16_t sum = SampleChecksum(rom.bytes(), rom.headerOffset());
  const std::uint16_t complement = static_cast<std::uint16_t>(~sum);
  // Low bytes come first, complement before sum. A sum of 0x1234 has the complement 0xEDCB, stored
  // as CB ED 34 12; these add up to 0x1FE, just like the placeholder FF FF 00 00, so the sum stays
  // true.
  const std::uint8_t pair[4] = {static_cast<std::uint8_t>(complement & 0xFF),
                                static_cast<std::uint8_t>(complement >> 8),
                                static_cast<std::uint8_t>(sum & 0xFF),
                                static_cast<std::uint8_t>(sum >> 8)};
  rom.Put(at + 0x1C, pair, sizeof pair);
}

}  // namespace

// The stored fields PackItemRecord packs, in its order, which
// BuildSampleRom's items also set: both must be taught a field the table
// gains.
constexpr auto kPackedItemKeys = std::to_array<std::string_view>({
    "nameId",
    "category",
    "statType",
    "statValue",
    "equipMask",
    "reusable",
    "sellable",
    "valuable",
    "cursed",
    "genderLimit",
    "sortable",
    "eventItem",
    "price",
    "useMask",
});
static_assert(CoversStoredFields(ItemFields, kPackedItemKeys),
              "PackItemRecord packs every stored field of ItemFields");

std::array<std::uint8_t, ItemRecordSize> PackItemRecord(const ItemRecord& r) {
  // Must start zeroed, since PutBits only sets bits. Bits that no field claims, such as 64 to 78,
  // stay zero.
  std::array<std::uint8_t, ItemRecordSize> b{};
  PutBits(b.data(), 0, 16, r.nameId);
  b[2] = r.category;
  b[3] = r.statType;
  PutBits(b.data(), 32, 16, r.statValue);
  // From here to sortable the fields fill bytes 6 and 7 without a gap: nine mask bits, four flags,
  // two bits of gender limit and one more flag.
  PutBits(b.data(), 48, 9, r.equipMask);
  PutBits(b.data(), 57, 1, r.reusable);
  PutBits(b.data(), 58, 1, r.sellable);
  PutBits(b.data(), 59, 1, r.valuable);
  PutBits(b.data(), 60, 1, r.cursed);
  PutBits(b.data(), 61, 2, r.genderLimit);
  PutBits(b.data(), 63, 1, r.sortable);
  PutBits(b.data(), 79, 1, r.eventItem);
  PutBits(b.data(), 80, 24, r.price);
  PutBits(b.data(), 104, 9, r.useMask);
  return b;
}

// The stored fields PackMonsterRecord packs, in its order (each action
// beside its animation), which BuildSampleRom's monsters also set: both
// must be taught a field the table gains.
constexpr auto kPackedMonsterKeys = std::to_array<std::string_view>({
    "nameId",
    "level",
    "experience",
    "gold",
    "attack",
    "defense",
    "paletteNumber",
    "agility",
    "maxMp",
    "dropItemId",
    "graphicNumber",
    "action1",
    "action2",
    "action3",
    "action4",
    "action5",
    "action6",
    "action7",
    "action8",
    "animation1",
    "animation2",
    "animation3",
    "animation4",
    "animation5",
    "animation6",
    "animation7",
    "animation8",
    "intelligence",
    "pattern",
    "evasion",
    "dropRate",
    "actionCount",
    "naturalRecovery",
    "focusAttack",
    "炎",
    "氷",
    "バ",
    "デ",
    "死",
    "砕",
    "眠",
    "封",
    "減",
    "幻",
    "吸",
    "乱",
    "遅",
    "光",
    "maxHp",
    "maxAppearance",
});
static_assert(CoversStoredFields(MonsterFields, kPackedMonsterKeys),
              "PackMonsterRecord packs every stored field of MonsterFields");

std::array<std::uint8_t, MonsterRecordSize> PackMonsterRecord(
    const MonsterRecord& r) {
  std::array<std::uint8_t, MonsterRecordSize> b{};
  PutBits(b.data(), 0, 16, r.nameId);
  PutBits(b.data(), 16, 6, r.level);
  PutBits(b.data(), 24, 16, r.experience);
  // Four ten-bit fields in a row take bits 40 to 79, exactly bytes 5 to 9, so agility can start on
  // a whole byte.
  PutBits(b.data(), 40, 10, r.gold);
  PutBits(b.data(), 50, 10, r.attack);
  PutBits(b.data(), 60, 10, r.defense);
  PutBits(b.data(), 70, 10, r.paletteNumber);
  b[10] = r.agility;
  b[11] = r.maxMp;
  b[12] = r.dropItemId;
  b[13] = r.graphicNumber;
  for (unsigned k = 0; k < ActionCount; ++k) {
    // Nine-bit actions run on across byte borders: k = 1 starts at bit 121, which is bit 1 of byte
    // 15. The animations below are half bytes, even k in the lower half.
    PutBits(b.data(), 14 * 8 + 9 * k, 9, r.actions[k]);
    PutBits(b.data(), 24 * 8 + 4 * k, 4, r.actionAnims[k]);
  }
  PutBits(b.data(), 28 * 8 + 4, 2, r.intelligence);
  PutBits(b.data(), 28 * 8 + 6, 2, r.pattern);
  PutBits(b.data(), 29 * 8 + 0, 3, r.evasion);
  PutBits(b.data(), 29 * 8 + 3, 3, r.dropRate);
  PutBits(b.data(), 29 * 8 + 6, 2, r.actionCount);
  PutBits(b.data(), 30 * 8 + 0, 2, r.naturalRecovery);
  PutBits(b.data(), 30 * 8 + 2, 2, r.focusAttack);
  for (unsigned k = 0; k < ResistanceCount; ++k) {
    // Two bits each, starting in the upper half of byte 30, so k = 2 begins byte 31.
    PutBits(b.data(), 30 * 8 + 4 + 2 * k, 2, r.resistances[k]);
  }
  PutBits(b.data(), 34 * 8, 16, r.maxHp);
  PutBits(b.data(), 36 * 8 + 1, 4, r.maxAppearance);
  return b;
}

RomBuilder::RomBuilder(RomLayout layout) {
  std::size_t size = PlainRomSize;
  if (layout == RomLayout::Headered4MiB) {
    size = HeaderedRomSize;
    headerOffset_ = CopierHeaderSize;
  } else if (layout == RomLayout::Plain6MiB) {
    size = LargeRomSize;
  }
  // Whatever is not written later stays zero. In the layouts without a copier header headerOffset_
  // is still 0, and the loop below does nothing.
  bytes_.assign(size, 0);
  // A recognisable copier header; the tool only skips it.
  for (std::uint32_t i = 0; i < headerOffset_; ++i) {
    bytes_[i] = static_cast<std::uint8_t>(0xA5 ^ i);
  }
}

void RomBuilder::Put(std::uint32_t romOffset, const std::uint8_t* data,
                     std::size_t size) {
  if (size == 0) {
    return;  // an empty name may come as a null pointer, which memcpy refuses
  }
  // Nothing checks the range here: the caller must keep romOffset + size within the image.
  std::memcpy(bytes_.data() + headerOffset_ + romOffset, data, size);
}

void RomBuilder::PutItem(unsigned i,
                         const std::array<std::uint8_t, ItemRecordSize>& b) {
  Put(static_cast<std::uint32_t>(ItemTableOffset + ItemRecordSize * i),
      b.data(), b.size());
}

void RomBuilder::PutMonster(
    unsigned i, const std::array<std::uint8_t, MonsterRecordSize>& b) {
  Put(static_cast<std::uint32_t>(MonsterTableOffset + MonsterRecordSize * i),
      b.data(), b.size());
}

std::size_t RomBuilder::PutStrings(
    const std::vector<std::vector<std::uint8_t>>& strings) {
  // The strings lie back to back with no index, so a name's number is its place in the order, and
  // an empty name still takes its terminator. Lengths 3, 0 and 2 use 4 + 1 + 3 = 8 bytes, which is
  // the value returned.
  std::uint32_t at = FixedStringTableOffset;
  for (const auto& codes : strings) {
    Put(at, codes.data(), codes.size());
    at += static_cast<std::uint32_t>(codes.size());
    Put(at, &StringTerminator, 1);
    ++at;
  }
  return at - FixedStringTableOffset;
}

std::vector<std::uint8_t> BuildSampleRom(const SampleOptions& options) {
  Random random(options.seed);
  RomBuilder rom(options.layout);

  // The names. In the worst case they fill the table space of a 4 MiB image
  // to its last byte, each far longer than a record's name field holds.
  const std::size_t tableSpace = PlainRomSize - FixedStringTableOffset;
  std::vector<std::vector<std::uint8_t>> names(FixedStringCount);
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::size_t length = 0;
    if (options.worstCase) {
      // One byte per name is set aside for its terminator and the rest is shared out evenly, the
      // first names taking one more until the remainder is gone. With 10 codes for 4 names the
      // lengths would be 3, 3, 2 and 2.
      const std::size_t codes = tableSpace - FixedStringCount;
      length = codes / FixedStringCount + (n < codes % FixedStringCount);
    } else {
      // Names 0, 97, 194 and so on are empty and draw nothing; the others get 1 to 8 codes.
      length = n % 97 == 0 ? 0 : 1 + random.Below(8);  // some names empty
    }
    for (std::size_t c = 0; c < length; ++c) {
      names[n].push_back(NameCode(random));
    }
  }
  rom.PutStrings(names);

  // The records: every field somewhere in its range.
  for (unsigned i = 0; i < 256; ++i) {
    ItemRecord item{};
    // The worst case refers only to the last 64 names, counting down from the last one and
    // starting over at i = 64. It makes no draw here.
    item.nameId = static_cast<std::uint16_t>(
        options.worstCase ? FixedStringCount - 1 - i % 64 : random.Below(959));
    // No bound below exceeds what PackItemRecord stores for the field, so no drawn value is cut; a
    // wider bound would lose its upper bits there.
    item.category = static_cast<std::uint8_t>(random.Below(8));
    item.statType = static_cast<std::uint8_t>(random.Below(8));
    item.statValue = static_cast<std::uint16_t>(random.Below(256));
    item.equipMask = static_cast<std::uint16_t>(random.Below(512));
    item.reusable = static_cast<std::uint8_t>(random.Below(2));
    item.sellable = static_cast<std::uint8_t>(random.Below(2));
    item.valuable = static_cast<std::uint8_t>(random.Below(2));
    item.cursed = static_cast<std::uint8_t>(random.Below(2));
    item.genderLimit = static_cast<std::uint8_t>(random.Below(4));
    item.sortable = static_cast<std::uint8_t>(random.Below(2));
    item.eventItem = static_cast<std::uint8_t>(random.Below(2));
    item.price = random.Below(1u << 24);
    item.useMask = static_cast<std::uint16_t>(random.Below(512));
    rom.PutItem(i, PackItemRecord(item));
  }
  for (unsigned i = 0; i < MonsterCount; ++i) {
    MonsterRecord m{};
    m.nameId = static_cast<std::uint16_t>(
        options.worstCase ? FixedStringCount - 1 - i % 64 : random.Below(959));
    // From here on each bound is two to the power of the field's width in PackMonsterRecord, such
    // as 64 for six bits, so every stored value can occur.
    m.level = static_cast<std::uint8_t>(random.Below(64));
    m.experience = static_cast<std::uint16_t>(random.Below(65536));
    m.gold = static_cast<std::uint16_t>(random.Below(1024));
    m.attack = static_cast<std::uint16_t>(random.Below(1024));
    m.defense = static_cast<std::uint16_t>(random.Below(1024));
    m.paletteNumber = static_cast<std::uint16_t>(random.Below(1024));
    m.agility = static_cast<std::uint8_t>(random.Below(256));
    m.maxMp = static_cast<std::uint8_t>(random.Below(256));
    m.dropItemId = static_cast<std::uint8_t>(random.Below(256));
    m.graphicNumber = static_cast<std::uint8_t>(random.Below(256));
    for (unsigned k = 0; k < ActionCount; ++k) {
      m.actions[k] = static_cast<std::uint16_t>(random.Below(512));
      m.actionAnims[k] = static_cast<std::uint8_t>(random.Below(16));
    }
    m.intelligence = static_cast<std::uint8_t>(random.Below(4));
    m.pattern = static_cast<std::uint8_t>(random.Below(4));
    m.evasion = static_cast<std::uint8_t>(random.Below(8));
    m.dropRate = static_cast<std::uint8_t>(random.Below(8));
    m.actionCount = static_cast<std::uint8_t>(random.Below(4));
    m.naturalRecovery = static_cast<std::uint8_t>(random.Below(4));
    m.focusAttack = static_cast<std::uint8_t>(random.Below(4));
    for (auto& grade : m.resistances) {
      grade = static_cast<std::uint8_t>(random.Below(4));
    }
    m.maxHp = static_cast<std::uint16_t>(random.Below(65536));
    m.maxAppearance = static_cast<std::uint8_t>(random.Below(16));
    rom.PutMonster(i, PackMonsterRecord(m));
  }
  if (options.header != SampleHeader::None) {
    PutCartridgeHeader(rom, options.layout);
    if (options.header == SampleHeader::StaleChecksum) {
      const std::uint8_t edited = 0x5A;
      // The byte was zero when the sum was taken, so the real sum is now 0x5A above the stored
      // one, modulo 65536.
      rom.Put(SampleEditedByte, &edited, 1);
    }
  }
  // bytes() returns a reference, so without the move the whole image would be copied.
  return std::move(rom.bytes());
}

std::uint16_t SampleChecksum(const std::vector<std::uint8_t>& file,
                             std::uint32_t headerOffset) {
  // Cannot overflow: 6 MiB with the last 2 MiB doubled is at most 8 Mi times 255, below 2^32. Only
  // the final cast reduces it to 16 bits.
  std::uint32_t sum = 0;
  for (std::size_t i = headerOffset; i < file.size(); ++i) {
    const bool mirrored = i - headerOffset >= PlainRomSize;
    sum += mirrored ? 2u * file[i] : file[i];
  }
  return static_cast<std::uint16_t>(sum);
}

bool WriteFileBytes(const std::string& path,
                    const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it also runs after a short write. Its own failure counts too,
  // since buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

}  // namespace zt8::sample
