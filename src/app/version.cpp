/*
 * Gives the program's version text the value of ZT8_VERSION.
 */
#include "app/command_line.h"

namespace zt8 {

const char* const ProgramVersion = ZT8_VERSION;

}  // namespace zt8
