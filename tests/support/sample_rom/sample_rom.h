// Synthetic ROM images for the tool's tests, benchmarks and demonstrations.
// Everything in them is made up; nothing comes from the real game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rom/item_record.h"
#include "rom/monster_record.h"

namespace zt8::sample {

enum class RomLayout { Plain4MiB, Headered4MiB, Plain6MiB };

// Packs the fields of a record (its names are ignored) into the game's
// record bytes: the reverse of UnpackItemRecord / UnpackMonsterRecord.
std::array<std::uint8_t, ItemRecordSize> PackItemRecord(const ItemRecord& r);
std::array<std::uint8_t, MonsterRecordSize> PackMonsterRecord(
    const MonsterRecord& r);

// A ROM image under construction. Offsets are ROM offsets; the copier
// header, if any, is in front of them.
class RomBuilder {
 public:
  explicit RomBuilder(RomLayout layout);

  std::uint32_t headerOffset() const { return headerOffset_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

  // Copies bytes to a ROM offset.
  void Put(std::uint32_t romOffset, const std::uint8_t* data, std::size_t size);
  void PutItem(unsigned i, const std::array<std::uint8_t, ItemRecordSize>& b);
  void PutMonster(unsigned i,
                  const std::array<std::uint8_t, MonsterRecordSize>& b);
  // Writes strings of code bytes, each followed by the terminator, from the
  // first byte of the fixed-string table on. Returns the bytes written.
  std::size_t PutStrings(const std::vector<std::vector<std::uint8_t>>& strings);

 private:
  std::uint32_t headerOffset_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// The internal cartridge header a sample carries.
enum class SampleHeader {
  Valid,          // a title, the map mode, a checksum that matches
  StaleChecksum,  // the same, but the image was changed after the checksum
                  // was written (as an edited image often is)
  None,           // no header: the header places stay zero
};

// The sample's header: HiROM at 0xFFC0 in a 4 MiB image, ExHiROM at
// 0x40FFC0 in a 6 MiB one, both below the monster table or above the
// string table's end. The title is "ZT8 SAMPLE ｻﾝﾌﾟﾙ" (the last five
// bytes half-width katakana), padded with spaces.
inline constexpr std::uint32_t SampleHiRomHeader = 0xFFC0;
inline constexpr std::uint32_t SampleExHiRomHeader = 0x40FFC0;
inline constexpr char SampleTitle[] = "ZT8 SAMPLE \xBB\xDD\xCC\xDF\xD9";
// The byte a stale-checksum sample changes after its checksum was written,
// in space that nothing reads (between the header and the monster table).
inline constexpr std::uint32_t SampleEditedByte = 0x10000;

struct SampleOptions {
  RomLayout layout = RomLayout::Plain4MiB;
  std::uint32_t seed = 1;
  // Names as long as possible and a string table that fills the end of a
  // 4 MiB image: the slowest input for the tool.
  bool worstCase = false;
  SampleHeader header = SampleHeader::Valid;
};

// A complete sample image: 959 made-up names, monster and item records
// (all 256 item slots a drop item can name) that refer to them, and the
// cartridge header the options ask for. The same options always give the
// same bytes.
std::vector<std::uint8_t> BuildSampleRom(const SampleOptions& options);

// The 16-bit sum of the image (without the copier header) that a
// cartridge's checksum holds: every byte of a 4 MiB image once; in a 6 MiB
// image the last 2 MiB twice, as they are mirrored up to 8 MiB.
std::uint16_t SampleChecksum(const std::vector<std::uint8_t>& file,
                             std::uint32_t headerOffset);

// Writes bytes to a file; false on failure.
bool WriteFileBytes(const std::string& path,
                    const std::vector<std::uint8_t>& bytes);

}  // namespace zt8::sample
