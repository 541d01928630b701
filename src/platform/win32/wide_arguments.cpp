/*
 * Converts every argument to UTF-8 before the core sees any, so that one bad argument ends the run
 * with status 2 and RunProgram is never called.
 */
#include "platform/win32/wide_arguments.h"

#include "app/command_line.h"
#include "app/run_sequence.h"
#include "platform/win32/wide_text.h"

namespace zt8 {
namespace {

// The argument as it can be shown: each unpaired surrogate as U+FFFD.
std::string Shown(std::wstring arg) {
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const wchar_t c = arg[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // In D800 D83D DE00 the first unit has no low half after it and becomes FFFD, while the other
    // two stay.
    if (high && i + 1 < arg.size() && arg[i + 1] >= 0xDC00 &&
        arg[i + 1] <= 0xDFFF) {
      // Steps over the low half, which the next round would otherwise replace as unpaired.
      ++i;  // a pair
    } else if (high || low) {
      arg[i] = 0xFFFD;
    }
  }
  std::string text;
  return WideToUtf8(arg, text) ? text : std::string("?");
}

}  // namespace

int RunWideProgram(FileSystem& files, UserInterface& user,
                   const std::vector<std::wstring>& args) {
  std::vector<std::string> utf8;
  for (const std::wstring& arg : args) {
    std::string text;
    if (!WideToUtf8(arg, text)) {
      user.ShowUsage(
          UsageErrorText(Shown(arg) + ": not valid UTF-16 (an unpaired "
                                      "surrogate): no file or folder name "
                                      "this program can use"),
          true);
      return 2;
    }
    // Only an argument that is exactly "/?" is swapped, at any position; "/?x" passes unchanged.
    utf8.push_back(text == "/?" ? "--help" : text);
  }
  return RunProgram(files, user, utf8);
}

}  // namespace zt8
