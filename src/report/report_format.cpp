#include "report/report_format.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace zt8 {
namespace {

// Class initials by bit number of a class mask.
constexpr std::array<const char*, 9> ClassInitials = {
    "\x97\x45",  // 勇
    "\x90\xED",  // 戦
    "\x96\x82",  // 魔
    "\x91\x6D",  // 僧
    "\x95\x90",  // 武
    "\x8C\xAB",  // 賢
    "\x8F\xA4",  // 商
    "\x97\x56",  // 遊
    "\x93\x90",  // 盗
};
constexpr char NoClass[] = "\x81\x45";  // ・

// Ability texts by statType 1..6.
constexpr std::array<const char*, 6> StatBonusFormats = {
    "\x8D\x55\x8C\x82\x97\xCD:+%-u",          // 攻撃力:+%-u
    "\x82\xB7\x82\xCE\x82\xE2\x82\xB3:+%-u",  // すばやさ:+%-u
    "\x8E\xE7\x94\xF5\x97\xCD:+%-u",          // 守備力:+%-u
    "\x8C\xAB\x82\xB3:+%-u",                  // 賢さ:+%-u
    "\x89\x5E:+%-u",                          // 運:+%-u
    "\x91\xCC\x97\xCD:+%-u",                  // 体力:+%-u
};
constexpr char NoStatBonus[] =
    "(\x8F\xE3\x8F\xB8\x94\x5C\x97\xCD\x92\x6C\x82\xC8\x82\xB5)";  // (上昇能力値なし)

// Resistance grades 0..3.
constexpr std::array<const char*, 4> ResistanceGrades = {
    "\x81\x7E ",  // ×
    "\x81\xA2 ",  // △
    "\x81\x9B ",  // ○
    "\x81\x9D ",  // ◎
};

}  // namespace

void AppendFormat(std::string& text, const char* format, ...) {
  char piece[128];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (length > 0) {
    text.append(piece, static_cast<std::size_t>(length) < sizeof piece
                           ? static_cast<std::size_t>(length)
                           : sizeof piece - 1);
  }
}

void FormatStatBonus(std::uint8_t statType, std::uint16_t statValue,
                     std::string& text) {
  if (statType >= 1 && statType <= StatBonusFormats.size()) {
    AppendFormat(text, StatBonusFormats[statType - 1],
                 static_cast<unsigned>(statValue));
  } else {
    text += NoStatBonus;
  }
}

void FormatClassMask(std::uint16_t mask, std::string& text) {
  for (unsigned bit = 0; bit < ClassInitials.size(); ++bit) {
    text += (mask >> bit & 1) != 0 ? ClassInitials[bit] : NoClass;
  }
}

void FormatResistance(std::uint16_t grade, std::string& text) {
  if (grade < ResistanceGrades.size()) {
    text += ResistanceGrades[grade];
  }
}

}  // namespace zt8
