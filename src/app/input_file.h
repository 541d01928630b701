// The one way every command opens a file it reads: a ROM to dump, patch or
// compare, a ROM only looked at, an edited export. Each is refused when one
// of the places the program writes its messages to is that file (standard
// output or error redirected into it), so that no command can write into
// what it reads; and every file opened is remembered, so that the outputs
// of the run are never one of them (app/output_set.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"
#include "io/message.h"
#include "io/user_interface.h"

namespace zt8 {

// What a file is to the command that reads it.
enum class InputUse {
  // A ROM image the command works from, opened as the dump opens it: the
  // user's own file (one they may write), held against other programs while
  // it is read, of a size the dump accepts.
  Rom,
  // A ROM image only looked at: any file, read-only or of any size.
  Look,
  // An edited export: only read, shared with every other reader and writer
  // (a spreadsheet that has it open), of any size up to EditFileLimit.
  Edits,
};

// An edited export is a table's export: a few hundred kilobytes at most.
inline constexpr std::uint64_t EditFileLimit = 64 * 1024 * 1024;

// Why a file could not be opened for its use.
enum class InputRefusal {
  None,
  NotOpened,   // missing, not a regular file, not the user's, in use
  IntoOutput,  // a message stream of the program writes into it
  WrongSize,   // a ROM of a size the dump refuses; an edits file too large
  NotRead,     // its size could not be found, or it could not be read
};

// The dump's message for a refusal: the open failure or the size's.
const Message& MessageFor(InputRefusal refusal);

struct InputFile {
  std::unique_ptr<File> file;
  std::uint64_t size = 0;
  std::uint32_t headerOffset = 0;  // a ROM's copier header: 0 or 512
  InputRefusal refusal = InputRefusal::None;

  explicit operator bool() const { return file != nullptr; }
};

// The inputs of one run.
class Inputs {
 public:
  Inputs(FileSystem& files, UserInterface& user) : files_(files), user_(user) {}

  // Opens `path` for `use`. On failure the file is null and `refusal` says
  // why; nothing has been shown.
  InputFile Open(const std::string& path, InputUse use);

  // Reads the whole of an opened file into `bytes` (its file is then
  // closed); false (NotRead) when it could not be read to its end.
  static bool ReadAll(InputFile& input, std::string& bytes);

  // True when `status` is the file of an input opened so far, or `path` is
  // the path one was opened by.
  bool IsInput(const std::string& path,
               const FileSystem::PathStatus& status) const;

 private:
  struct Opened {
    std::string path;
    bool identified = false;
    FileIdentity identity;
  };

  FileSystem& files_;
  UserInterface& user_;
  std::vector<Opened> opened_;
};

// The line that tells the user about a file: "zt8dump: PATH: TEXT" and a
// line feed. Every command's line about an input or an output is made here.
std::string AboutFile(std::string_view path, std::string_view text);

}  // namespace zt8
