// What differs between two decoded images: per record, the stored fields
// and the name that changed; the strings whose text changed where no
// record's name shows it; the bytes outside the known regions; whether the
// images' sizes differ. Both decoded tables are kept whole, so a renderer can
// show any record of either image beside its changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

namespace zt8 {

// The entries of one record that differ, as indices into the record's field
// table (MonsterFields or ItemFields), in table order: stored fields and
// the name, never a derived entry.
struct RecordChanges {
  std::uint16_t index = 0;  // the record's number
  std::vector<std::uint8_t> entries;
};

// A string of the string table whose text differs between the images,
// unless some record of either image names it and every record that does
// shows a different name in each: both texts whole (not cut as
// a name field is), in Shift-JIS as names are held, an empty string as a
// name shows it (－－－).
struct StringChange {
  std::uint16_t number = 0;
  std::string oldText, newText;
};

// A run of bytes, at a ROM offset (without the copier header).
struct ByteRange {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;

  bool operator==(const ByteRange&) const = default;
};

// The runs of differing bytes outside the tables, the string table and the
// cartridge header's checksum bytes, over the length both images have.
struct OtherBytes {
  static constexpr std::size_t MaxListed = 100;

  std::uint64_t ranges = 0;      // maximal runs of differing bytes
  std::uint64_t bytes = 0;       // the bytes in them
  std::vector<ByteRange> first;  // the first MaxListed runs, ascending
};

struct RomDiff {
  // Both images' records, in record order.
  std::vector<MonsterRecord> oldMonsters, newMonsters;
  std::vector<ItemRecord> oldItems, newItems;
  // The records with at least one change, in record order.
  std::vector<RecordChanges> monsters;
  std::vector<RecordChanges> items;
  // The strings listed as changed (see StringChange), in number order, over
  // the strings both tables have.
  std::vector<StringChange> strings;
  OtherBytes otherBytes;
  // The sizes of the images without their copier headers.
  std::uint64_t oldSize = 0, newSize = 0;
  bool sizeChanged = false;  // they differ
  // Some byte differs over the length both images have, whether listed or
  // not (the checksum bytes and the bits of a record no field reads are
  // not).
  bool bytesDiffer = false;

  // Nothing to list: no field, name, string, other byte or size differs.
  bool Empty() const {
    return monsters.empty() && items.empty() && strings.empty() &&
           otherBytes.ranges == 0 && !sizeChanged;
  }
  // The images differ only in what is never listed.
  bool OnlyUnlistedDiffer() const { return Empty() && bytesDiffer; }
};

}  // namespace zt8
