#include "report/csv_report.h"

#include <string_view>

#include "report/export_fields.h"

namespace zt8 {
namespace {

constexpr std::string_view ByteOrderMark = "\uFEFF";
constexpr std::string_view LineEnd = "\r\n";

// One row under construction: fields separated by commas.
class Row {
 public:
  explicit Row(std::string& text) : text_(text) {}
  Row& Text(std::string_view field) {
    Separate();
    exports::AppendCsvField(text_, field);
    return *this;
  }
  Row& Number(unsigned long value) { return Text(std::to_string(value)); }
  Row& Flag(bool value) { return Text(value ? "1" : "0"); }
  void End() { text_ += LineEnd; }

 private:
  void Separate() {
    if (!first_) text_ += ',';
    first_ = false;
  }
  std::string& text_;
  bool first_ = true;
};

void MonsterHeader(std::string& text) {
  Row row(text);
  for (const char* key :
       {"index",           "nameId",      "name",          "level",
        "experience",      "gold",        "maxAppearance", "attack",
        "defense",         "agility",     "maxHp",         "maxMp",
        "intelligence",    "pattern",     "evasion",       "actionCount",
        "naturalRecovery", "focusAttack", "dropItemId",    "dropItemName",
        "dropRate"}) {
    row.Text(key);
  }
  for (const std::string_view label : exports::ResistanceLabels) {
    row.Text(label);
  }
  row.Text("paletteNumber").Text("graphicNumber");
  for (std::size_t k = 1; k <= ActionCount; ++k) {
    row.Text("action" + std::to_string(k));
    row.Text("animation" + std::to_string(k));
  }
  row.End();
}

void MonsterRow(const MonsterRecord& m, std::string& text) {
  Row row(text);
  row.Number(m.index).Number(m.nameId).Text(exports::NameText(m.name));
  row.Number(m.level).Number(m.experience).Number(m.gold);
  row.Number(m.maxAppearance).Number(m.attack).Number(m.defense);
  row.Number(m.agility).Number(m.maxHp).Number(m.maxMp);
  row.Number(m.intelligence).Number(m.pattern).Number(m.evasion);
  row.Number(m.actionCount).Number(m.naturalRecovery).Number(m.focusAttack);
  row.Number(m.dropItemId).Text(exports::NameText(m.dropItemName));
  row.Number(m.dropRate);
  for (const std::uint8_t grade : m.resistances) row.Number(grade);
  row.Number(m.paletteNumber).Number(m.graphicNumber);
  for (std::size_t k = 0; k < ActionCount; ++k) {
    row.Number(m.actions[k]).Number(m.actionAnims[k]);
  }
  row.End();
}

void ItemHeader(std::string& text) {
  Row row(text);
  for (const char* key :
       {"index",    "nameId",      "name",      "category",  "categoryLabel",
        "statType", "statLabel",   "statValue", "equipMask", "equipClasses",
        "useMask",  "useClasses",  "reusable",  "sellable",  "valuable",
        "cursed",   "genderLimit", "gender",    "sortable",  "eventItem",
        "price",    "sellingPrice"}) {
    row.Text(key);
  }
  row.End();
}

void ItemRow(const ItemRecord& i, std::string& text) {
  Row row(text);
  row.Number(i.index).Number(i.nameId).Text(exports::NameText(i.name));
  row.Number(i.category).Text(exports::CategoryLabel(i.category).value_or(""));
  row.Number(i.statType).Text(exports::StatLabel(i.statType).value_or(""));
  row.Number(i.statValue);
  row.Number(i.equipMask).Text(exports::ClassMaskText(i.equipMask));
  row.Number(i.useMask).Text(exports::ClassMaskText(i.useMask));
  row.Flag(exports::IsReusable(i)).Flag(exports::IsSellable(i));
  row.Flag(exports::IsValuable(i)).Flag(exports::IsCursed(i));
  row.Number(i.genderLimit).Text(exports::GenderWord(i.genderLimit));
  row.Flag(exports::IsSortable(i)).Flag(exports::IsEventItem(i));
  row.Number(i.price).Number(exports::SellingPrice(i));
  row.End();
}

template <typename Record, typename Header, typename WriteRow>
std::string Render(std::span<const Record> records, Header header,
                   WriteRow writeRow) {
  std::string text(ByteOrderMark);
  header(text);
  for (const Record& record : records) writeRow(record, text);
  return text;
}

}  // namespace

std::string RenderMonsterCsv(std::span<const MonsterRecord> monsters) {
  return Render(monsters, MonsterHeader, MonsterRow);
}

std::string RenderItemCsv(std::span<const ItemRecord> items) {
  return Render(items, ItemHeader, ItemRow);
}

}  // namespace zt8
