// The forms in which terminals paste a dragged or copied file's path.
#include "platform/posix/pasted_path.h"

#include <gtest/gtest.h>

namespace zt8 {
namespace {

TEST(PastedPath, TerminalFormsGiveThePath) {
  const struct {
    const char* answer;
    const char* path;
  } cases[] = {
      // GNOME Terminal: always single-quoted, then a space; a quote inside
      // closes, escapes and reopens.
      {"'/home/me/My ROM.smc' ", "/home/me/My ROM.smc"},
      {"'/home/me/rom.smc' ", "/home/me/rom.smc"},
      {"'/home/me/Bob'\\''s ROM.smc' ", "/home/me/Bob's ROM.smc"},
      {"'/home/me/ロム (J) [!].smc' ", "/home/me/ロム (J) [!].smc"},
      // Konsole: quoted only when needed, then a space.
      {"/home/me/rom.smc ", "/home/me/rom.smc"},
      // macOS Terminal: backslash escapes, then a space.
      {"/Users/me/My\\ ROM.smc ", "/Users/me/My ROM.smc"},
      {"/Users/me/ROM\\ \\(J\\)\\ \\[\\!\\].smc ", "/Users/me/ROM (J) [!].smc"},
      {"/Users/me/Bob\\'s\\ ROM.smc", "/Users/me/Bob's ROM.smc"},
      // A file manager's copied file pasted as a URI (xterm, others).
      {"file:///home/me/My%20ROM.smc", "/home/me/My ROM.smc"},
      {"file://localhost/home/me/%E3%83%AD%E3%83%A0.smc", "/home/me/ロム.smc"},
      {"file:///home/me/100%25.smc", "/home/me/100%.smc"},
      {"'file:///home/me/a%2Cb.smc' ", "/home/me/a,b.smc"},
      // Double quotes, blanks around, tabs.
      {"  \"/home/me/My ROM.smc\"\t", "/home/me/My ROM.smc"},
      {"\"/home/me/say \\\"hi\\\" \\$HOME\\\\.smc\"",
       "/home/me/say \"hi\" $HOME\\.smc"},
      {"\"/home/me/a\\b.smc\"", "/home/me/a\\b.smc"},
      {"'/home/me/a\\ b.smc'", "/home/me/a\\ b.smc"},
      // Nothing to take off.
      {"rom.smc", "rom.smc"},
      {"My ROM.smc", "My ROM.smc"},
      // Only trimmed: an unclosed quote; a URI of another host or of no
      // path; a stray percent sign.
      {" 'rom.smc ", "'rom.smc"},
      {"\"rom.smc", "\"rom.smc"},
      {"file://server/home/me/rom.smc", "file://server/home/me/rom.smc"},
      {"file://", "file://"},
      {"file:///home/me/%zz%2.smc%", "/home/me/%zz%2.smc%"},
      {"https://example.org/rom.smc", "https://example.org/rom.smc"},
      // One layer only.
      {"\"'/home/me/rom.smc'\"", "'/home/me/rom.smc'"},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PastedPath(c.answer), c.path) << "[" << c.answer << "]";
  }
}

}  // namespace
}  // namespace zt8
