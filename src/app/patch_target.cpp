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
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_edit.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"
#include "rom/span_file.h"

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
                     std::uint32_t offset, std::vector<std::uint8_t>& owned) {
  for (const Field<Record>& field : table) {
    if (!field.Stored() || field.get(before) == field.get(after)) continue;
    for (unsigned bit = field.bitOffset;
         bit < static_cast<unsigned>(field.bitOffset + field.bitWidth); ++bit) {
      owned[offset + bit / 8] |= static_cast<std::uint8_t>(1u << bit % 8);
    }
  }
}

template <typename Record, std::size_t N>
bool SameStored(const std::array<Field<Record>, N>& table, const Record& a,
                const Record& b) {
  for (const Field<Record>& field : table) {
    if (field.Stored() && field.get(a) != field.get(b)) return false;
  }
  return true;
}

}  // namespace

PatchTarget MakePatchTarget(std::span<const std::uint8_t> baseFile,
                            const std::vector<EditFile>& files) {
  PatchTarget target;
  RomImage baseRom;
  if (const RomError error = baseRom.Open(std::make_unique<SpanFile>(baseFile));
      error != RomError::None) {
    target.baseError = error;
    return target;
  }
  Decoded base;
  if (const RomError error = Decode(baseRom, base); error != RomError::None) {
    target.baseError = error;
    return target;
  }
  const std::span<const std::uint8_t> baseImage =
      baseFile.subspan(baseRom.HeaderOffset());

  // The edits, checked against the field tables and the base's strings.
  const std::vector<StringPlace> places = FindStringPlaces(baseImage);
  EditBase editBase{base.monsters, base.items, base.slotNames,
                    static_cast<std::uint32_t>(places.size())};
  Edits edits = StartEdits(editBase);
  for (const EditFile& file : files) {
    ReadEditFile(file.name, file.bytes, editBase, edits);
  }
  const std::vector<StringEdit> strings = EncodeNames(baseImage, places, edits);
  if (!edits.errors.empty()) {
    target.errors = std::move(edits.errors);
    return target;
  }

  // The target: the renamed strings in place, every record, the checksum.
  target.image.assign(baseImage.begin(), baseImage.end());
  std::vector<std::uint8_t> owned(target.image.size(),
                                  0);  // bits that may differ
  std::map<std::uint16_t, std::string> newNames;
  for (const StringEdit& string : strings) {
    const StringPlace& place = places[string.nameId];
    std::copy(string.codes.begin(), string.codes.end(),
              target.image.begin() + place.offset);
    std::fill_n(owned.begin() + place.offset, place.length, 0xFF);
  }
  for (const NameEdit& name : edits.names)
    newNames.try_emplace(name.nameId, name.text);
  const auto fail = [&target] {
    target.errors = {patch_messages::kInternalError()};
    target.internalError = true;
    target.image.clear();
    return target;
  };
  for (std::size_t i = 0; i < edits.monsters.size(); ++i) {
    if (!WriteMonster(target.image, edits.monsters[i])) return fail();
    MarkChangedBits(
        MonsterFields, base.monsters[i], edits.monsters[i],
        static_cast<std::uint32_t>(MonsterTableOffset + MonsterRecordSize * i),
        owned);
  }
  for (std::size_t i = 0; i < edits.items.size(); ++i) {
    if (!WriteItem(target.image, edits.items[i])) return fail();
    MarkChangedBits(
        ItemFields, base.items[i], edits.items[i],
        static_cast<std::uint32_t>(ItemTableOffset + ItemRecordSize * i),
        owned);
  }
  target.changed =
      !std::equal(target.image.begin(), target.image.end(), baseImage.begin());
  // The base's header as info finds it: only its checksum is needed, not
  // the survey's digests.
  const std::optional<CartridgeHeader> header = FindCartridgeHeader(
      baseImage, baseImage.size(), ImageChecksum(baseImage));
  if (header && header->checksumValid) {
    WriteChecksum(target.image, header->offset);
    std::fill_n(owned.begin() + header->offset + ChecksumBytesAt, 4, 0xFF);
  } else {
    target.checksumLeft = target.changed;
  }

  // The target decoded by the dump's decoder must hold the edits, the
  // base's values everywhere else, and the base's bytes where no edited
  // field is.
  for (std::size_t at = 0; at < target.image.size(); ++at) {
    if (((target.image[at] ^ baseImage[at]) & ~owned[at]) != 0) return fail();
  }
  RomImage targetRom;
  Decoded result;
  if (targetRom.Open(std::make_unique<SpanFile>(target.image)) !=
          RomError::None ||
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
