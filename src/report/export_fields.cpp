#include "report/export_fields.h"

#include <cstring>

#include "report/report_format.h"
#include "report/utf8.h"

namespace zt8::exports {
namespace {

constexpr std::array<std::string_view, 5> CategoryLabels = {"武器", "鎧", "盾",
                                                            "兜", "装飾品"};

constexpr std::array<std::string_view, 6> StatLabels = {
    "攻撃力", "すばやさ", "守備力", "賢さ", "運", "体力"};

}  // namespace

std::string NameText(const Name& name) {
  std::string text;
  AppendNameText(text, name);
  return text;
}

void AppendNameText(std::string& out, const Name& name) {
  AppendUtf8(out, NameBytes(name));
}

std::string_view NameBytes(const Name& name) {
  const void* end = std::memchr(name.data(), '\0', name.size());
  const std::size_t length =
      end == nullptr ? name.size()
                     : static_cast<std::size_t>(static_cast<const char*>(end) -
                                                name.data());
  return {name.data(), length};
}

std::optional<std::string_view> CategoryLabel(std::uint8_t category) {
  if (category < CategoryLabels.size()) return CategoryLabels[category];
  return std::nullopt;
}

std::optional<std::string_view> StatLabel(std::uint8_t statType) {
  if (statType >= 1 && statType <= StatLabels.size()) {
    return StatLabels[statType - 1];
  }
  return std::nullopt;
}

std::string_view GenderWord(std::uint8_t genderLimit) {
  if (genderLimit == 1) return "women";
  if (genderLimit == 0 || genderLimit == 3) return "men";
  return "any";
}

bool IsReusable(const ItemRecord& item) { return item.reusable != 0; }
bool IsSellable(const ItemRecord& item) { return item.sellable != 0; }
bool IsValuable(const ItemRecord& item) { return item.valuable == 1; }
bool IsCursed(const ItemRecord& item) { return item.cursed == 1; }
bool IsSortable(const ItemRecord& item) { return item.sortable != 0; }
bool IsEventItem(const ItemRecord& item) { return item.eventItem == 1; }

std::uint32_t SellingPrice(const ItemRecord& item) {
  return item.price * 3u >> 2;
}

std::string ClassMaskText(std::uint16_t mask) {
  std::string sjis;
  FormatClassMask(mask, sjis);
  return ShiftJisToUtf8(sjis);
}

std::string StatBonusText(std::uint8_t statType, std::uint16_t statValue) {
  std::string sjis;
  FormatStatBonus(statType, statValue, sjis);
  return ShiftJisToUtf8(sjis);
}

std::string ResistanceMark(std::uint8_t grade) {
  std::string sjis;
  FormatResistance(grade, sjis);
  if (!sjis.empty() && sjis.back() == ' ') sjis.pop_back();
  return ShiftJisToUtf8(sjis);
}

std::string ItemTags(const ItemRecord& item) {
  std::string tags;
  if (GenderWord(item.genderLimit) == "women") tags += "(女性専用)";
  if (GenderWord(item.genderLimit) == "men") tags += "(男性専用)";
  if (!IsReusable(item)) tags += "(消耗品)";
  if (!IsSellable(item)) tags += "(売却不可)";
  if (IsValuable(item)) tags += "(貴重品)";
  if (IsCursed(item)) tags += "(呪い)";
  if (!IsSortable(item)) tags += "(道具整理非対象)";
  if (IsEventItem(item)) tags += "(イベントアイテム)";
  return tags;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void AppendCsvField(std::string& line, std::string_view field) {
  bool plain = true;  // one pass, cheaper than find_first_of's per-byte search
  for (const char c : field) {
    plain = plain && c != ',' && c != '"' && c != '\r' && c != '\n';
  }
  if (plain) {
    line += field;
    return;
  }
  line += '"';
  for (const char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace zt8::exports
