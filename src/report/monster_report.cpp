#include "report/monster_report.h"

#include <array>

#include "report/report_format.h"

namespace zt8 {
namespace {

// Resistance labels, by index into MonsterRecord::resistances.
constexpr std::array<const char*, ResistanceCount> ResistanceLabels = {
    "\x89\x8A:",  // 炎
    "\x95\x58:",  // 氷
    "\x83\x6F:",  // バ
    "\x83\x66:",  // デ
    "\x8E\x80:",  // 死
    "\x8D\xD3:",  // 砕
    "\x96\xB0:",  // 眠
    "\x95\x95:",  // 封
    "\x8C\xB8:",  // 減
    "\x8C\xB6:",  // 幻
    "\x8B\x7A:",  // 吸
    "\x97\x90:",  // 乱
    "\x92\x78:",  // 遅
    "\x8C\xF5:",  // 光
};

// "(0x%03X)"
constexpr char IndexFormat[] = "(0x%03X)";
// "\nLv:%-u"
constexpr char LevelFormat[] = "\nLv:%-u";
// ", 経験値:%-u"
constexpr char ExperienceFormat[] = ", \x8C\x6F\x8C\xB1\x92\x6C:%-u";
// ", ゴールド:%-u"
constexpr char GoldFormat[] = ", \x83\x53\x81\x5B\x83\x8B\x83\x68:%-u";
// " 最大出現数:%-u匹"
constexpr char MaxAppearanceFormat[] =
    " \x8D\xC5\x91\xE5\x8F\x6F\x8C\xBB\x90\x94:%-u\x95\x43";
// "\n攻撃力:%-u"
constexpr char AttackFormat[] = "\n\x8D\x55\x8C\x82\x97\xCD:%-u";
// ", 守備力:%-u"
constexpr char DefenseFormat[] = ", \x8E\xE7\x94\xF5\x97\xCD:%-u";
// ", すばやさ:%-u"
constexpr char AgilityFormat[] = ", \x82\xB7\x82\xCE\x82\xE2\x82\xB3:%-u";
// ", 最大ＨＰ:%-u"
constexpr char MaxHpFormat[] = ", \x8D\xC5\x91\xE5\x82\x67\x82\x6F:%-u";
// ", 最大ＭＰ:%-u"
constexpr char MaxMpFormat[] = ", \x8D\xC5\x91\xE5\x82\x6C\x82\x6F:%-u";
// "\n知能:%-u"
constexpr char IntelligenceFormat[] = "\n\x92\x6D\x94\x5C:%-u";
// ", パターン:%-u"
constexpr char PatternFormat[] = ", \x83\x70\x83\x5E\x81\x5B\x83\x93:%-u";
// ", 回避率:%-u"
constexpr char EvasionFormat[] = ", \x89\xF1\x94\xF0\x97\xA6:%-u";
// ", 行動回数:%-u"
constexpr char ActionCountFormat[] = ", \x8D\x73\x93\xAE\x89\xF1\x90\x94:%-u";
// ", 自然回復:%-u"
constexpr char NaturalRecoveryFormat[] =
    ", \x8E\xA9\x91\x52\x89\xF1\x95\x9C:%-u";
// ", 集中攻撃:%-u"
constexpr char FocusAttackFormat[] = ", \x8F\x57\x92\x86\x8D\x55\x8C\x82:%-u";
// "\nドロップアイテム名:"
constexpr char DropItemLabel[] =
    "\n\x83\x68\x83\x8D\x83\x62\x83\x76\x83\x41\x83\x43\x83\x65\x83\x80\x96\xBC"
    ":";
// ", ドロップ確率:%-u"
constexpr char DropRateFormat[] =
    ", \x83\x68\x83\x8D\x83\x62\x83\x76\x8A\x6D\x97\xA6:%-u";
// "\n耐性 "
constexpr char ResistanceLabel[] = "\n\x91\xCF\x90\xAB ";
// "\n     "
constexpr char SecondResistanceLine[] = "\n     ";
// "\nパレットアクセス番号:%-u"
constexpr char PaletteFormat[] =
    "\n\x83\x70\x83\x8C\x83\x62\x83\x67\x83\x41\x83\x4E\x83\x5A\x83\x58\x94\xD4"
    "\x8D\x86:%-u";
// ", モンスターグラフィック番号:%-u\n"
constexpr char GraphicFormat[] =
    ", "
    "\x83\x82\x83\x93\x83\x58\x83\x5E\x81\x5B\x83\x4F\x83\x89\x83\x74\x83\x42"
    "\x83\x62\x83\x4E\x94\xD4\x8D\x86:%-u\n";
// " (ani:%-u)\n"
constexpr char AnimationFormat[] = " (ani:%-u)\n";

// "行動番号", then the action's number as a full-width digit 1..8, then
// ":%03u".
constexpr char ActionLabel[] = "\x8D\x73\x93\xAE\x94\xD4\x8D\x86";
constexpr std::array<const char*, ActionCount> FullWidthDigits = {
    "\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53",  // １ ２ ３ ４
    "\x82\x54", "\x82\x55", "\x82\x56", "\x82\x57",  // ５ ６ ７ ８
};
constexpr char ActionFormat[] = ":%03u";

void AppendResistances(const MonsterRecord& record, std::size_t first,
                       std::size_t end, std::string& entry) {
  for (std::size_t r = first; r < end; ++r) {
    entry += ResistanceLabels[r];
    FormatResistance(record.resistances[r], entry);
  }
}

}  // namespace

void WriteMonsterEntry(const MonsterRecord& r, std::string& entry) {
  AppendFormat(entry, IndexFormat, unsigned{r.index});
  entry += r.name.data();

  AppendFormat(entry, LevelFormat, unsigned{r.level});
  AppendFormat(entry, ExperienceFormat, unsigned{r.experience});
  AppendFormat(entry, GoldFormat, unsigned{r.gold});
  AppendFormat(entry, MaxAppearanceFormat, unsigned{r.maxAppearance});

  AppendFormat(entry, AttackFormat, unsigned{r.attack});
  AppendFormat(entry, DefenseFormat, unsigned{r.defense});
  AppendFormat(entry, AgilityFormat, unsigned{r.agility});
  AppendFormat(entry, MaxHpFormat, unsigned{r.maxHp});
  AppendFormat(entry, MaxMpFormat, unsigned{r.maxMp});

  AppendFormat(entry, IntelligenceFormat, unsigned{r.intelligence});
  AppendFormat(entry, PatternFormat, unsigned{r.pattern});
  AppendFormat(entry, EvasionFormat, unsigned{r.evasion});
  AppendFormat(entry, ActionCountFormat, unsigned{r.actionCount});
  AppendFormat(entry, NaturalRecoveryFormat, unsigned{r.naturalRecovery});
  AppendFormat(entry, FocusAttackFormat, unsigned{r.focusAttack});

  entry += DropItemLabel;
  entry += r.dropItemName.data();
  AppendFormat(entry, DropRateFormat, unsigned{r.dropRate});

  entry += ResistanceLabel;
  AppendResistances(r, 0, 6, entry);
  entry += SecondResistanceLine;
  AppendResistances(r, 6, ResistanceCount, entry);

  AppendFormat(entry, PaletteFormat, unsigned{r.paletteNumber});
  AppendFormat(entry, GraphicFormat, unsigned{r.graphicNumber});

  for (std::size_t k = 0; k < ActionCount; ++k) {
    entry += ActionLabel;
    entry += FullWidthDigits[k];
    AppendFormat(entry, ActionFormat, unsigned{r.actions[k]});
    AppendFormat(entry, AnimationFormat, unsigned{r.actionAnims[k]});
  }
  entry += '\n';  // the entry ends with an empty line
}

}  // namespace zt8
