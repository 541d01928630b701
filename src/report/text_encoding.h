// The encodings the text reports are written in.
#pragma once

namespace zt8 {

enum class TextEncoding {
  ShiftJis,  // code page 932, as the game's own texts
  Utf8,      // the same text in UTF-8, without a byte order mark
};

}  // namespace zt8
