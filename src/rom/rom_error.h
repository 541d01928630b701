// What can go wrong while decoding an accepted ROM image. The reader only
// says what failed; what the user is told is decided by the run.
#pragma once

namespace zt8 {

// [[nodiscard]]: a caller that drops one is warned, so no failure is lost on
// the way to the run. (clang-format 14 misreads the attribute and would
// break the list apart.)
// clang-format off
enum class [[nodiscard]] RomError {
  None,
  WrongSize,              // not one of the accepted image sizes
  NoSuchFixedString,      // a record names a string past the last one
  FixedStringReadFailed,  // the string table could not be read to its end
  MonsterReadFailed,      // a monster record could not be read
  ItemReadFailed,         // an item record could not be read
  PositioningFailed,      // the file could not be positioned for a read
};
// clang-format on

}  // namespace zt8
