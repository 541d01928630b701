#include "report/json_report.h"

#include <nlohmann/json.hpp>

#include "report/export_fields.h"

namespace zt8 {
namespace {

using Json = nlohmann::ordered_json;

Json OptionalText(std::optional<std::string_view> text) {
  return text ? Json(std::string(*text)) : Json(nullptr);
}

Json ClassList(std::uint16_t mask) {
  Json classes = Json::array();
  for (std::size_t bit = 0; bit < ClassCount; ++bit) {
    if ((mask >> bit & 1) != 0) {
      classes.push_back(std::string(exports::ClassInitials[bit]));
    }
  }
  return classes;
}

Json MonsterObject(const MonsterRecord& m) {
  Json resistances = Json::array();
  for (std::size_t r = 0; r < ResistanceCount; ++r) {
    resistances.push_back({{"label", std::string(exports::ResistanceLabels[r])},
                           {"grade", m.resistances[r]}});
  }
  Json actions = Json::array();
  for (std::size_t k = 0; k < ActionCount; ++k) {
    actions.push_back(
        {{"action", m.actions[k]}, {"animation", m.actionAnims[k]}});
  }
  Json object;
  object["index"] = m.index;
  object["nameId"] = m.nameId;
  object["name"] = exports::NameText(m.name);
  object["level"] = m.level;
  object["experience"] = m.experience;
  object["gold"] = m.gold;
  object["maxAppearance"] = m.maxAppearance;
  object["attack"] = m.attack;
  object["defense"] = m.defense;
  object["agility"] = m.agility;
  object["maxHp"] = m.maxHp;
  object["maxMp"] = m.maxMp;
  object["intelligence"] = m.intelligence;
  object["pattern"] = m.pattern;
  object["evasion"] = m.evasion;
  object["actionCount"] = m.actionCount;
  object["naturalRecovery"] = m.naturalRecovery;
  object["focusAttack"] = m.focusAttack;
  object["dropItemId"] = m.dropItemId;
  object["dropItemName"] = exports::NameText(m.dropItemName);
  object["dropRate"] = m.dropRate;
  object["resistances"] = std::move(resistances);
  object["paletteNumber"] = m.paletteNumber;
  object["graphicNumber"] = m.graphicNumber;
  object["actions"] = std::move(actions);
  return object;
}

Json ItemObject(const ItemRecord& i) {
  Json object;
  object["index"] = i.index;
  object["nameId"] = i.nameId;
  object["name"] = exports::NameText(i.name);
  object["category"] = i.category;
  object["categoryLabel"] = OptionalText(exports::CategoryLabel(i.category));
  object["statType"] = i.statType;
  object["statLabel"] = OptionalText(exports::StatLabel(i.statType));
  object["statValue"] = i.statValue;
  object["equipMask"] = i.equipMask;
  object["equipClasses"] = ClassList(i.equipMask);
  object["useMask"] = i.useMask;
  object["useClasses"] = ClassList(i.useMask);
  object["reusable"] = exports::IsReusable(i);
  object["sellable"] = exports::IsSellable(i);
  object["valuable"] = exports::IsValuable(i);
  object["cursed"] = exports::IsCursed(i);
  object["genderLimit"] = i.genderLimit;
  object["gender"] = std::string(exports::GenderWord(i.genderLimit));
  object["sortable"] = exports::IsSortable(i);
  object["eventItem"] = exports::IsEventItem(i);
  object["price"] = i.price;
  object["sellingPrice"] = exports::SellingPrice(i);
  return object;
}

template <typename Record, typename ToObject>
std::string Render(const char* key, std::span<const Record> records,
                   ToObject toObject) {
  Json list = Json::array();
  for (const Record& record : records) list.push_back(toObject(record));
  Json document;
  document[key] = std::move(list);
  // The texts are valid UTF-8 by construction; replacing anything that is
  // not keeps the renderer free of exceptions all the same.
  std::string text =
      document.dump(2, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  return text;
}

}  // namespace

std::string RenderMonsterJson(std::span<const MonsterRecord> monsters) {
  return Render("monsters", monsters, MonsterObject);
}

std::string RenderItemJson(std::span<const ItemRecord> items) {
  return Render("items", items, ItemObject);
}

}  // namespace zt8
