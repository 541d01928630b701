// A message the run shows the user, as every user interface receives it.
#pragma once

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

}  // namespace zt8
