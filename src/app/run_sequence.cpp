#include "app/run_sequence.h"

#include <string>

#include "app/messages.h"
#include "report/item_report.h"
#include "report/monster_report.h"

namespace zt8 {

bool OpenRom(RomImage& rom) {
  std::string path = InitialFileName;
  if (!rom.platform.ChooseRomFile(path)) {
    rom.platform.ShowMessage(messages::kNoFileChosen);
    return false;
  }
  return OpenRomImage(rom, path);
}

bool RunSequence(Platform& platform) {
  RomImage rom(platform);
  if (!OpenRom(rom)) {
    return false;
  }
  // The monster report is complete before the item report is created; after
  // a failed monster report the item report is not touched.
  if (!DumpMonsters(rom) || !DumpItems(rom)) {
    rom.Close();
    return false;
  }
  platform.ShowMessage(messages::kDone);
  rom.Close();  // only once the message has been dismissed
  return true;
}

}  // namespace zt8
