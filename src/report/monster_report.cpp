#include "report/monster_report.h"

#include <array>

#include "app/messages.h"
#include "report/report_format.h"
#include "rom/item_record.h"
#include "rom/rom_image.h"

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

// 行動番号１:%03u .. 行動番号８:%03u
constexpr std::array<const char*, ActionCount> ActionFormats = {
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x50:%03u",
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x51:%03u",
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x52:%03u",
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x53:%03u",
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x54:%03u",
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x55:%03u",
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x56:%03u",
    "\x8D\x73\x93\xAE\x94\xD4\x8D\x86\x82\x57:%03u",
};

void AppendResistances(const MonsterRecord& record, std::size_t first,
                       std::size_t end, std::string& entry) {
  for (std::size_t r = first; r < end; ++r) {
    entry += ResistanceLabels[r];
    FormatResistance(record.resistances[r], entry);
  }
}

}  // namespace

void WriteMonsterEntry(const MonsterRecord& r, std::string& entry) {
  AppendFormat(entry, "(0x%03X)", unsigned{r.index});
  entry += r.name.data();

  AppendFormat(entry, "\nLv:%-u", unsigned{r.level});
  AppendFormat(entry, ", \x8C\x6F\x8C\xB1\x92\x6C:%-u",  // , 経験値:
               unsigned{r.experience});
  AppendFormat(entry, ", \x83\x53\x81\x5B\x83\x8B\x83\x68:%-u",  // , ゴールド:
               unsigned{r.gold});
  AppendFormat(entry,
               " \x8D\xC5\x91\xE5\x8F\x6F\x8C\xBB\x90\x94:%-u\x95\x43",  //  最大出現数:%-u匹
               unsigned{r.maxAppearance});

  AppendFormat(entry, "\n\x8D\x55\x8C\x82\x97\xCD:%-u",  // 攻撃力:
               unsigned{r.attack});
  AppendFormat(entry, ", \x8E\xE7\x94\xF5\x97\xCD:%-u",  // , 守備力:
               unsigned{r.defense});
  AppendFormat(entry, ", \x82\xB7\x82\xCE\x82\xE2\x82\xB3:%-u",  // , すばやさ:
               unsigned{r.agility});
  AppendFormat(entry, ", \x8D\xC5\x91\xE5\x82\x67\x82\x6F:%-u",  // , 最大ＨＰ:
               unsigned{r.maxHp});
  AppendFormat(entry, ", \x8D\xC5\x91\xE5\x82\x6C\x82\x6F:%-u",  // , 最大ＭＰ:
               unsigned{r.maxMp});

  AppendFormat(entry, "\n\x92\x6D\x94\x5C:%-u",  // 知能:
               unsigned{r.intelligence});
  AppendFormat(entry, ", \x83\x70\x83\x5E\x81\x5B\x83\x93:%-u",  // , パターン:
               unsigned{r.pattern});
  AppendFormat(entry, ", \x89\xF1\x94\xF0\x97\xA6:%-u",  // , 回避率:
               unsigned{r.evasion});
  AppendFormat(entry, ", \x8D\x73\x93\xAE\x89\xF1\x90\x94:%-u",  // , 行動回数:
               unsigned{r.actionCount});
  AppendFormat(entry, ", \x8E\xA9\x91\x52\x89\xF1\x95\x9C:%-u",  // , 自然回復:
               unsigned{r.naturalRecovery});
  AppendFormat(entry, ", \x8F\x57\x92\x86\x8D\x55\x8C\x82:%-u",  // , 集中攻撃:
               unsigned{r.focusAttack});

  // ドロップアイテム名:
  entry += "\n\x83\x68\x83\x8D\x83\x62\x83\x76\x83\x41\x83\x43\x83\x65\x83\x80\x96\xBC:";
  entry += r.dropItemName.data();
  AppendFormat(entry, ", \x83\x68\x83\x8D\x83\x62\x83\x76\x8A\x6D\x97\xA6:%-u",  // , ドロップ確率:
               unsigned{r.dropRate});

  entry += "\n\x91\xCF\x90\xAB ";  // 耐性
  AppendResistances(r, 0, 6, entry);
  entry += "\n     ";
  AppendResistances(r, 6, ResistanceCount, entry);

  AppendFormat(entry,
               "\n\x83\x70\x83\x8C\x83\x62\x83\x67\x83\x41\x83\x4E\x83\x5A\x83\x58\x94\xD4\x8D\x86:%-u",  // パレットアクセス番号:
               unsigned{r.paletteNumber});
  AppendFormat(entry,
               ", \x83\x82\x83\x93\x83\x58\x83\x5E\x81\x5B\x83\x4F\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4E\x94\xD4\x8D\x86:%-u\n",  // , モンスターグラフィック番号:
               unsigned{r.graphicNumber});

  for (std::size_t k = 0; k < ActionCount; ++k) {
    AppendFormat(entry, ActionFormats[k], unsigned{r.actions[k]});
    AppendFormat(entry, k + 1 < ActionCount ? " (ani:%-u)\n" : " (ani:%-u)\n\n",
                 unsigned{r.actionAnims[k]});
  }
}

bool DumpMonsters(RomImage& rom) {
  std::unique_ptr<File> report = rom.platform.CreateAlways(MonsterReportName);
  if (!report) {
    rom.platform.ShowMessage(messages::kMonsterReportNotCreated);
    return false;
  }
  std::string entry;
  entry.reserve(1024);
  for (std::uint16_t i = 0; i < MonsterCount; ++i) {
    MonsterRecord monster{};
    ItemRecord dropItem{};
    if (!ReadMonsterRecord(rom, monster, static_cast<std::uint8_t>(i)) ||
        !ReadItemRecord(rom, dropItem, monster.dropItemId)) {
      return false;
    }
    monster.dropItemName = dropItem.name;
    entry.clear();
    WriteMonsterEntry(monster, entry);
    if (!report->Write(entry.data(), entry.size())) {
      rom.platform.ShowMessage(messages::kMonsterReportWriteFailed);
      return false;
    }
  }
  return true;
}

}  // namespace zt8
