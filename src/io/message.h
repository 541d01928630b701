// A message the run shows the user, as every user interface receives it.
#pragma once

#include <string>
#include <string_view>

namespace zt8 {

enum class MessageIcon { None, Error };

// `text` and `caption` are Shift-JIS (code page 932) bytes; `utf8Text` and
// `utf8Caption` are the same texts in UTF-8, kept beside them so that
// showing a message never needs a conversion (nor anything loaded) at the
// moment it is shown. `success` is true for the one message that announces
// a finished run.
struct Message {
  std::string_view text;
  std::string_view caption;
  std::string_view utf8Text;
  std::string_view utf8Caption;
  MessageIcon icon;
  bool success;
};

// The message as one line of text, "caption: text" and a line feed, in
// UTF-8: how a terminal or a console shows it.
inline std::string LineOf(const Message& message) {
  std::string line;
  line.reserve(message.utf8Caption.size() + message.utf8Text.size() + 3);
  line += message.utf8Caption;
  line += ": ";
  line += message.utf8Text;
  line += '\n';
  return line;
}

}  // namespace zt8
