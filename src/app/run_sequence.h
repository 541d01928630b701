// One run of the tool: choose a ROM, write both reports, say so, close.
#pragma once

#include "platform/platform.h"
#include "rom/rom_image.h"

namespace zt8 {

// The file-name text the file choice starts with.
inline constexpr char InitialFileName[] = "*.smc;*.fig";

// Has the user choose a ROM file and opens it as `rom`. False after the
// refusal's or the open's message, with nothing left open.
bool OpenRom(RomImage& rom);

// The whole run. True when both reports were written and the completion
// message was shown; false after any failure (its message has been shown).
// The ROM is closed on every path.
bool RunSequence(Platform& platform);

}  // namespace zt8
