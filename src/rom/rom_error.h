// What can go wrong while decoding an accepted ROM image. The reader only
// says what failed; what the user is told is decided by the run.
#pragma once

namespace zt8 {

enum class RomError {
  None,
  WrongSize,              // not one of the accepted image sizes
  NoSuchFixedString,      // a record names a string past the last one
  FixedStringReadFailed,  // the string table could not be read to its end
  MonsterReadFailed,      // a monster record could not be read
  ItemReadFailed,         // an item record could not be read
  PositioningFailed,      // the file could not be positioned for a read
};

}  // namespace zt8
