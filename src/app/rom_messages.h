// The message the dump shows for each failure of the ROM reader.
#pragma once

#include "io/message.h"
#include "rom/rom_error.h"

namespace zt8 {

// Null for no failure, and for a failed positioning, which stops the dump
// without a message.
const Message* MessageFor(RomError error);

}  // namespace zt8
