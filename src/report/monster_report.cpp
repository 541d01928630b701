/*
 * Builds one monster's text by appending fixed labels, formatted numbers and converted names to a
 * TextBuilder, in the order they are read. The template does the work for both encodings, and the
 * std::string form wraps its Shift-JIS version. Most line breaks sit inside the label texts, so
 * the order of the appends also decides the line layout.
 */
#include "report/monster_report.h"

#include "report/labels.h"
#include "report/report_format.h"

namespace zt8 {
namespace {

// Writes the resistances in [first, end), each label directly followed by its grade. Label and
// grade share the index r, so they stay matched however the caller splits the range.
template <TextEncoding Encoding>
void AppendResistances(const MonsterRecord& record, std::size_t first,
                       std::size_t end, TextBuilder& entry) {
  for (std::size_t r = first; r < end; ++r) {
    entry.Append(labels::ReportTexts<Encoding>::ResistanceLabels[r].view());
    FormatResistanceIn<Encoding>(record.resistances[r], entry);
  }
}

}  // namespace

template <TextEncoding Encoding>
void WriteMonsterEntryIn(const MonsterRecord& r, TextBuilder& entry) {
  using sjis = labels::ReportTexts<Encoding>;  // the report's texts
  // The braces reject a narrowing conversion, so a field made signed or wider than unsigned stops
  // compiling here. Index 26 gives (0x01A).
  AppendFormat(entry, sjis::IndexFormat, unsigned{r.index});
  AppendName<Encoding>(r.name, entry);

  AppendFormat(entry, sjis::LevelFormat, unsigned{r.level});
  AppendFormat(entry, sjis::ExperienceFormat, unsigned{r.experience});
  AppendFormat(entry, sjis::GoldFormat, unsigned{r.gold});
  AppendFormat(entry, sjis::MaxAppearanceFormat, unsigned{r.maxAppearance});

  AppendFormat(entry, sjis::AttackFormat, unsigned{r.attack});
  AppendFormat(entry, sjis::DefenseFormat, unsigned{r.defense});
  AppendFormat(entry, sjis::AgilityFormat, unsigned{r.agility});
  AppendFormat(entry, sjis::MaxHpFormat, unsigned{r.maxHp});
  AppendFormat(entry, sjis::MaxMpFormat, unsigned{r.maxMp});

  AppendFormat(entry, sjis::IntelligenceFormat, unsigned{r.intelligence});
  AppendFormat(entry, sjis::PatternFormat, unsigned{r.pattern});
  AppendFormat(entry, sjis::EvasionFormat, unsigned{r.evasion});
  AppendFormat(entry, sjis::ActionCountFormat, unsigned{r.actionCount});
  AppendFormat(entry, sjis::NaturalRecoveryFormat, unsigned{r.naturalRecovery});
  AppendFormat(entry, sjis::FocusAttackFormat, unsigned{r.focusAttack});

  entry.Append(sjis::DropItemLabel.view());
  AppendName<Encoding>(r.dropItemName, entry);
  AppendFormat(entry, sjis::DropRateFormat, unsigned{r.dropRate});

  entry.Append(sjis::ResistanceLine.view());
  // Indices 0 to 5 go here and the rest after the second label; both calls use the same bound, so
  // none is skipped or repeated.
  AppendResistances<Encoding>(r, 0, sjis::FirstLineResistances, entry);
  entry.Append(sjis::SecondResistanceLine.view());
  AppendResistances<Encoding>(r, sjis::FirstLineResistances, ResistanceCount,
                              entry);

  AppendFormat(entry, sjis::PaletteFormat, unsigned{r.paletteNumber});
  AppendFormat(entry, sjis::GraphicFormat, unsigned{r.graphicNumber});

  // GraphicFormat has already ended its line, and each animation ends its own. Action 7 with
  // animation 2 ends in ":007 (ani:2)".
  for (std::size_t k = 0; k < ActionCount; ++k) {
    entry.Append(sjis::ActionLabels[k].view());
    AppendFormat(entry, sjis::ActionFormat, unsigned{r.actions[k]});
    AppendFormat(entry, sjis::AnimationFormat, unsigned{r.actionAnims[k]});
  }
  entry.Append('\n');  // the entry ends with an empty line
}

// The header only declares the template, so an encoding not instantiated here fails to link.
template void WriteMonsterEntryIn<TextEncoding::ShiftJis>(const MonsterRecord&,
                                                          TextBuilder&);
template void WriteMonsterEntryIn<TextEncoding::Utf8>(const MonsterRecord&,
                                                      TextBuilder&);

// Appends to `entry`, keeping what it already holds.
void WriteMonsterEntry(const MonsterRecord& record, std::string& entry) {
  TextBuilder text(1024);
  WriteMonsterEntryIn<TextEncoding::ShiftJis>(record, text);
  entry += text.Take();
}

}  // namespace zt8
