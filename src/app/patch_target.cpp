#include "app/patch_target.h"

#include <map>
#include <memory>
#include <optional>

#include "app/edit_reader.h"
#include "app/name_encoder.h"
#include "app/patch_messages.h"
#include "model/fields.h"
#include "report/export_fields.h"
#include "rom/decode.h"
#include "rom/fixed_strings.h"
#include "rom/hash/hash.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_edit.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"

namespace zt8 {
namespace {

// The checksum and its complement: the last four bytes of the header.
constexpr std::uint32_t ChecksumBytesAt = CartridgeHeaderSize - 4;

// A decoded image: the records, and the name ids of all 256 item slots.
struct Decoded {
  std::vector<MonsterRecord> monsters;
  std::vector<ItemRecord> items;
  std::array<std::uint16_t, 256> slotNameIds{};
  std::array<Name, 256> slotNames{};
};

RomError Decode(RomImage& rom, Decoded& decoded) {
  if (const RomError error =
          DecodeTables(rom, decoded.monsters, decoded.items).First();
      error != RomError::None) {
    return error;
  }
  for (unsigned i = 0; i < 256; ++i) {
    ItemRecord item{};
    if (const RomError error =
            ReadItemRecord(rom, item, static_cast<std::uint8_t>(i));
        error != RomError::None) {
      return error;
    }
    decoded.slotNameIds[i] = item.nameId;
    decoded.slotNames[i] = item.name;
  }
  return RomError::None;
}

// Marks the bits of the record at `offset` that the fields whose values
// differ between `before` and `after` own.
template <typename Record, std::size_t N>
void MarkChangedBits(const std::array<Field<Record>, N>& table,
                     const Record& before, const Record& after,
                     std::uint32_t offset, ImageWindows& windows) {
  for (const Field<Record>& field : table) {
    if (!field.Stored() || field.get(before) == field.get(after)) continue;
    for (unsigned bit = field.bitOffset;
         bit < static_cast<unsigned>(field.bitOffset + field.bitWidth); ++bit) {
      windows.OwnBits(offset + bit / 8,
                      static_cast<std::uint8_t>(1u << bit % 8));
    }
  }
}

// How far the string table reaches: the bytes from its start to the end of
// its last string, or to the image's end when that comes first; read a
// piece at a time.
bool StringTableLength(RomImage& rom, std::uint64_t imageSize,
                       std::uint64_t& length) {
  length = 0;
  if (imageSize <= FixedStringTableOffset) return true;
  const std::uint64_t most = imageSize - FixedStringTableOffset;
  std::array<std::uint8_t, 16384> piece{};
  unsigned strings = 0;
  if (!rom.Seek(FixedStringTableOffset)) return false;
  while (length < most) {
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(piece.size(), most - length));
    std::size_t got = 0;
    if (!rom.Read(piece.data(), want, got) || got != want) return false;
    for (std::size_t i = 0; i < got; ++i) {
      if (piece[i] == StringTerminator && ++strings == FixedStringCount) {
        length += i + 1;
        return true;
      }
    }
    length += got;
  }
  return true;
}

// Reads the base image once from its start, a piece at a time, for its sum
// (the checksum's) and, with `crcs`, the CRC-32 of each stretch before,
// between and after the windows (one more than there are windows).
bool ReadBaseOnce(RomImage& rom, std::uint64_t imageSize,
                  const ImageWindows& windows, bool crcs, MirroredSum& sum,
                  std::vector<std::uint32_t>& stretches) {
  const std::vector<ImageWindows::Window>& all = windows.windows();
  std::size_t next = 0;  // the first window not yet passed
  hash::Crc32 crc;
  const auto feed = [&](std::uint64_t at, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      if (next < all.size() && at >= all[next].offset) {  // within a window
        const auto skip = static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes.size(), all[next].End() - at));
        at += skip;
        bytes = bytes.subspan(skip);
        if (at == all[next].End()) ++next;
        continue;
      }
      const std::uint64_t stop =
          next < all.size() ? all[next].offset : imageSize;
      const auto take = static_cast<std::size_t>(
          std::min<std::uint64_t>(bytes.size(), stop - at));
      crc.Update(bytes.first(take));
      at += take;
      bytes = bytes.subspan(take);
      if (next < all.size() && at == all[next].offset) {
        stretches.push_back(crc.Final());
        crc = {};
      }
    }
  };
  // A window at the image's start has an empty stretch before it.
  if (crcs && !all.empty() && all.front().offset == 0) stretches.push_back(0);
  std::vector<std::uint8_t> piece(64 * 1024);
  if (!rom.Seek(0)) return false;
  for (std::uint64_t at = 0; at < imageSize;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(piece.size(), imageSize - at));
    std::size_t got = 0;
    if (!rom.Read(piece.data(), want, got) || got != want) return false;
    const std::span<const std::uint8_t> bytes(piece.data(), got);
    sum.Add(at, bytes);
    if (crcs) feed(at, bytes);
    at += got;
  }
  if (crcs) stretches.push_back(crc.Final());
  return true;
}

std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) {
  hash::Crc32 crc;
  crc.Update(bytes);
  return crc.Final();
}

// Skips fields that are not stored; the names are compared separately, through their ids.
template <typename Record, std::size_t N>
bool SameStored(const std::array<Field<Record>, N>& table, const Record& a,
                const Record& b) {
  for (const Field<Record>& field : table) {
    if (field.Stored() && field.get(a) != field.get(b)) return false;
  }
  return true;
}

}  // namespace

PatchTarget MakePatchTarget(RomImage& baseRom, std::uint64_t imageSize,
                            const std::vector<EditFile>& files, bool crcs) {
  PatchTarget target;
  target.imageSize = imageSize;
  Decoded base;
  if (const RomError error = Decode(baseRom, base); error != RomError::None) {
    target.baseError = error;
    return target;
  }

  // The parts edits can change: the two tables, the string table, the
  // places of the cartridge header.
  ImageWindows& windows = target.windows;
  std::uint64_t stringsLength = 0;
  if (!StringTableLength(baseRom, imageSize, stringsLength)) {
    target.readFailed = true;
    return target;
  }
  windows.Add(MonsterTableOffset, MonsterRecordSize * MonsterCount);
  windows.Add(ItemTableOffset, ItemRecordSize * ItemCount);
  windows.Add(FixedStringTableOffset, stringsLength);
  for (const HeaderPlace& place : HeaderPlaces) {
    windows.Add(place.offset, CartridgeHeaderSize);
  }
  if (!windows.Read(baseRom, imageSize)) {
    target.readFailed = true;
    return target;
  }

  // The edits, checked against the field tables and the base's strings.
  const std::span<const std::uint8_t> table =
      windows.Base(FixedStringTableOffset, stringsLength);
  const std::vector<StringPlace> places = FindStringPlacesInTable(table);
  EditBase editBase{base.monsters, base.items, base.slotNames,
                    static_cast<std::uint32_t>(places.size())};
  Edits edits = StartEdits(editBase);
  for (const EditFile& file : files) {
    ReadEditFile(file.name, file.bytes, editBase, edits);
  }
  const std::vector<StringEdit> strings = EncodeNames(table, places, edits);
  if (!edits.errors.empty()) {
    target.errors = std::move(edits.errors);
    return target;
  }

  // The target: the renamed strings in place, every record, the checksum.
  std::map<std::uint16_t, std::string> newNames;
  const auto fail = [&target] {
    target.errors = {patch_messages::kInternalError()};
    target.internalError = true;
    return std::move(target);
  };
  for (const StringEdit& string : strings) {
    const StringPlace& place = places[string.nameId];
    const std::span<std::uint8_t> codes =
        windows.Target(place.offset, place.length);
    if (codes.size() != string.codes.size()) return fail();
    std::copy(string.codes.begin(), string.codes.end(), codes.begin());
    windows.Own(place.offset, place.length);
  }
  for (const NameEdit& name : edits.names)
    newNames.try_emplace(name.nameId, name.text);
  for (std::size_t i = 0; i < edits.monsters.size(); ++i) {
    const auto at =
        static_cast<std::uint32_t>(MonsterTableOffset + MonsterRecordSize * i);
    const std::span<std::uint8_t> record =
        windows.Target(at, MonsterRecordSize);
    if (record.size() != MonsterRecordSize ||
        !PackMonsterRecord(edits.monsters[i],
                           record.first<MonsterRecordSize>())) {
      return fail();
    }
    MarkChangedBits(MonsterFields, base.monsters[i], edits.monsters[i], at,
                    windows);
  }
  for (std::size_t i = 0; i < edits.items.size(); ++i) {
    const auto at =
        static_cast<std::uint32_t>(ItemTableOffset + ItemRecordSize * i);
    const std::span<std::uint8_t> record = windows.Target(at, ItemRecordSize);
    if (record.size() != ItemRecordSize ||
        !PackItemRecord(edits.items[i], record.first<ItemRecordSize>())) {
      return fail();
    }
    MarkChangedBits(ItemFields, base.items[i], edits.items[i], at, windows);
  }
  target.changed = windows.Changed();

  // The base's sum finds its header (as info finds it); a valid checksum is
  // made anew from the sum of the target, which differs from the base's
  // only within the windows.
  MirroredSum baseSum(imageSize);
  std::vector<std::uint32_t> stretches;
  if (!ReadBaseOnce(baseRom, imageSize, windows, crcs, baseSum, stretches)) {
    target.readFailed = true;
    return target;
  }
  HeaderPlaceBytes placeBytes{};
  for (std::size_t i = 0; i < HeaderPlaces.size(); ++i) {
    const std::span<const std::uint8_t> bytes =
        windows.Base(HeaderPlaces[i].offset, CartridgeHeaderSize);
    placeBytes[i] = bytes.empty() ? nullptr : bytes.data();
  }
  const std::optional<CartridgeHeader> header =
      FindCartridgeHeader(placeBytes, imageSize, baseSum.Value());
  if (header && header->checksumValid) {
    const std::span<std::uint8_t> bytes =
        windows.Target(header->offset, CartridgeHeaderSize);
    ClearChecksum(bytes);
    MirroredSum before(imageSize);
    MirroredSum after(imageSize);
    for (const ImageWindows::Window& window : windows.windows()) {
      before.Add(window.offset, window.base);
      after.Add(window.offset, window.target);
    }
    SetChecksum(bytes, static_cast<std::uint16_t>(
                           baseSum.Value() - before.Value() + after.Value()));
    windows.Own(header->offset + ChecksumBytesAt, 4);
  } else {
    target.checksumLeft = target.changed;
  }
  if (crcs) {
    // The stretches between the windows are the same in both images.
    const std::vector<ImageWindows::Window>& all = windows.windows();
    target.sourceCrc = target.targetCrc = stretches.front();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::uint64_t length = all[i].base.size();
      const std::uint64_t gap =
          (i + 1 < all.size() ? all[i + 1].offset : imageSize) - all[i].End();
      target.sourceCrc = hash::Crc32::Combine(
          hash::Crc32::Combine(target.sourceCrc, Crc32Of(all[i].base), length),
          stretches[i + 1], gap);
      target.targetCrc = hash::Crc32::Combine(
          hash::Crc32::Combine(target.targetCrc, Crc32Of(all[i].target),
                               length),
          stretches[i + 1], gap);
    }
  }

  // The target decoded by the dump's decoder must hold the edits, the
  // base's values everywhere else, and the base's bytes where no edited
  // field is.
  if (!windows.OnlyOwnedChanged()) return fail();
  RomImage targetRom;
  Decoded result;
  if (targetRom.Open(std::make_unique<WindowedFile>(
          baseRom, imageSize, windows)) != RomError::None ||
      Decode(targetRom, result) != RomError::None) {
    return fail();
  }
  // A name as the target should have it: the new name of a renamed string,
  // else the base's.
  const auto nameOf = [&](std::uint16_t nameId) -> std::optional<std::string> {
    if (const auto found = newNames.find(nameId); found != newNames.end()) {
      return found->second;
    }
    Name name{};
    if (LookupName(baseRom, nameId, name) != RomError::None) return {};
    return exports::NameText(name);
  };
  for (std::size_t i = 0; i < result.monsters.size(); ++i) {
    const MonsterRecord& got = result.monsters[i];
    const MonsterRecord& want = edits.monsters[i];
    const std::uint16_t dropNameId = got.dropItemId < edits.items.size()
                                         ? edits.items[got.dropItemId].nameId
                                         : base.slotNameIds[got.dropItemId];
    if (!SameStored(MonsterFields, got, want) ||
        nameOf(want.nameId) != exports::NameText(got.name) ||
        nameOf(dropNameId) != exports::NameText(got.dropItemName)) {
      return fail();
    }
  }
  for (std::size_t i = 0; i < result.items.size(); ++i) {
    const ItemRecord& got = result.items[i];
    if (!SameStored(ItemFields, got, edits.items[i]) ||
        nameOf(got.nameId) != exports::NameText(got.name)) {
      return fail();
    }
  }
  return target;
}

}  // namespace zt8
