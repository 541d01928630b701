// The two text reports, MonsterData.txt and ItemData.txt: one entry per
// record, in record order, each ending with an empty line.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "model/records.h"
#include "report/text_encoding.h"

namespace zt8 {

struct TextReport {
  std::string bytes;
  // Where each entry ends in `bytes`: a report cut short keeps whole entries.
  std::vector<std::size_t> entryEnds;
};

TextReport RenderMonsterText(std::span<const MonsterRecord> monsters,
                             TextEncoding encoding);
TextReport RenderItemText(std::span<const ItemRecord> items,
                          TextEncoding encoding);

// The same into `report`, whose storage is kept from one call to the next:
// a report rendered and written a piece at a time touches only a piece's
// memory.
void RenderMonsterText(std::span<const MonsterRecord> monsters,
                       TextEncoding encoding, TextReport& report);
void RenderItemText(std::span<const ItemRecord> items, TextEncoding encoding,
                    TextReport& report);

// About the size of an entry with long names, in Shift-JIS (a UTF-8 entry
// is at most 1.5 times as long), and how many make a piece of 64 KiB in
// either encoding. Each write of a piece costs the file system a fixed
// amount beside its bytes, and each page of memory a run touches first
// costs it about as much: of the sizes measured, 64 KiB cost least.
inline constexpr std::size_t MonsterEntrySize = 720;
inline constexpr std::size_t ItemEntrySize = 200;
inline constexpr std::size_t TextPieceSize = 64 * 1024;
constexpr std::size_t EntriesPerPiece(std::size_t entrySize,
                                      TextEncoding encoding) {
  return TextPieceSize /
         (encoding == TextEncoding::Utf8 ? entrySize * 3 / 2 : entrySize);
}

}  // namespace zt8
