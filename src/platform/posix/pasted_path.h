// What a terminal puts on the line when a file is dragged onto it, or a
// file copied in a file manager is pasted: the path, quoted for a shell or
// as a URI. The forms:
//   GNOME Terminal (and other VTE terminals): always in single quotes, a
//     quote inside written '\'', then a space:   '/home/me/My ROM.smc'
//   Konsole: in single quotes only when the name needs them, then a space
//   xterm: no dropping; a paste is the text the file manager offers: the
//     path as it is, or a file:// URI             file:///home/me/My%20ROM.smc
//   macOS Terminal: each space and shell character escaped with a
//     backslash, then a space:                    /Users/me/My\ ROM.smc
#pragma once

#include <string>
#include <string_view>

namespace zt8 {

// The path a pasted answer stands for: without the blanks around it, one
// layer of shell quoting taken off ('…' as it stands, "…" with \" \\ \$ \`
// undone, \c outside quotes as c), and a file:// URI (with no host or
// "localhost") turned into its percent-decoded path. An answer with an
// unclosed quote is only trimmed.
std::string PastedPath(std::string_view answer);

}  // namespace zt8
