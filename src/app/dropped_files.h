// Files dropped on the Windows program's icon (or given alone on its command
// line): each file's kind is told by its content, and the kinds together
// choose the command and its arguments. Platform-independent, so that the
// choice is the same wherever it is tested.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"

namespace zt8 {

// What a dropped file is, by its content.
enum class DroppedKind {
  Rom,    // of a size the dump accepts
  Patch,  // begins with "BPS1", "UPS1" or "PATCH"
  Edits,  // an edited export, as `patch` reads one (its CSV header or JSON key)
  Other,  // anything else, or a file that cannot be read
};

// The kind of the file at `path`, read through `files` (a few bytes, or the
// whole file when it may be an edited export).
DroppedKind KindOfDroppedFile(FileSystem& files, const std::string& path);

struct DroppedFile {
  std::string path;
  DroppedKind kind = DroppedKind::Other;
  // When it was last modified, in any unit that orders times; equal times
  // keep the order the files were given in.
  std::int64_t modified = 0;
};

// True when `args` look like files dropped on the program: at least one,
// none an option (beginning with '-') and the first no command's name.
// Anything else is a command line, read as it is.
bool AreDroppedFiles(const std::vector<std::string>& args);

// What the dropped files make. `refused` when they are no combination the
// program takes (three ROMs, two patches, an edits file alone, ...);
// otherwise `arguments` are the program's arguments:
//   one ROM (or one file of no kind: the dump says what is wrong with it)
//                       ROM
//   a ROM and a patch   --base ROM PATCH
//   two ROMs            diff OLD NEW (OLD modified earlier; at the same
//                       time, the one given first)
//   a ROM and edits     patch -o OUT ROM EDITS... (OUT the ROM's name
//                       without its extension and ".bps" in the current
//                       folder, made absolute; when a file of that name
//                       exists, the first free NAME-2.bps, NAME-3.bps, ...)
struct DropRoute {
  bool refused = false;
  std::vector<std::string> arguments;
};
DropRoute RouteDroppedFiles(const std::vector<DroppedFile>& dropped,
                            FileSystem& files);

// The combinations the program takes, as the box that refuses the others
// lists them (UTF-8, ending with a line feed).
inline constexpr std::string_view kDropCombinations =
    "zt8dump: このファイルの組み合わせには対応していません。\n"
    "\n"
    "次のようにファイルをドロップしてください:\n"
    "・ROM 1 つ: データを書き出します\n"
    "・ROM とパッチ (BPS・UPS・IPS): パッチを当てた ROM "
    "のデータを書き出します\n"
    "・ROM 2 つ: 違いを比べて ZT8Diff.html に書き出します\n"
    "・ROM と編集した CSV・JSON (1 つ以上): パッチ (.bps) を作ります\n";

}  // namespace zt8
