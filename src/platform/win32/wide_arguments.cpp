#include "platform/win32/wide_arguments.h"

#include <windows.h>

#include <cstdint>

#include "app/command_line.h"
#include "app/dropped_files.h"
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

// When the file at `path` was last written, in 100 ns steps; 0 when that
// cannot be told.
std::int64_t ModifiedTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return 0;
  }
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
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
    utf8.push_back(text == "/?" ? "--help" : text);
  }
  // A file named on the command line that standard output or error is
  // redirected into (`zt8dump.exe rom.smc >>rom.smc`) gets no text, even
  // when it cannot be opened: the shell holds it open for writing, which
  // keeps the ROM's own open from taking it.
  for (const std::string& arg : utf8) {
    const FileSystem::PathStatus status = files.StatusOf(arg);
    if (status.identified) (void)user.KeepOutputOff(status.identity);
  }
  // Files dropped on the icon (or on a shortcut to it) arrive as the
  // arguments: their kinds choose the command.
  if (AreDroppedFiles(utf8)) {
    std::vector<DroppedFile> dropped;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      dropped.push_back(
          {utf8[i], KindOfDroppedFile(files, utf8[i]), ModifiedTime(args[i])});
    }
    DropRoute route = RouteDroppedFiles(dropped, files);
    if (route.refused) {
      user.ShowUsage(kDropCombinations, true);
      return 2;
    }
    utf8 = std::move(route.arguments);
  }
  return RunProgram(files, user, utf8);
}

}  // namespace zt8
