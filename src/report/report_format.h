// Small formatting pieces of the two reports. Every function appends
// Shift-JIS text to `text`.
#pragma once

#include <cstdint>
#include <string>

namespace zt8 {

// Appends text formatted by printf's rules; the format may hold the unsigned
// conversions u and X (with 'l', flags '-' and '0' and a width), each taking
// an `unsigned` (`unsigned long` with 'l').
void AppendFormat(std::string& text, const char* format, ...);

// Appends the ability that an item raises with its amount, for example
// "攻撃力:+12", or "(上昇能力値なし)" when it raises none.
void FormatStatBonus(std::uint8_t statType, std::uint16_t statValue,
                     std::string& text);

// Appends nine characters (18 bytes), one per class bit 0..8: the class's
// initial when the bit is set, "・" when it is clear.
void FormatClassMask(std::uint16_t mask, std::string& text);

// Appends the text of a resistance grade 0..3 ("× " .. "◎ "); nothing for any
// other value.
void FormatResistance(std::uint16_t grade, std::string& text);

}  // namespace zt8
