// The files one run of a command writes, written as one set: every file is
// checked before any is replaced (none may be an input of the run, a
// read-only file, or something that is not a file), the folders are
// claimed for the run (another run writing there at the same time is
// refused, and the temporary files of killed runs are removed), and each
// file is written under a temporary name beside it and moved into place
// only once stored. Every command writes its files through this, and its
// failures are told by the messages that start with the file's name
// (messages::FileMessage).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/input_file.h"
#include "app/whole_file.h"
#include "io/file_system.h"
#include "io/message.h"
#include "io/user_interface.h"

namespace zt8 {

class OutputSet {
 public:
  OutputSet(FileSystem& files, UserInterface& user, Inputs& inputs)
      : files_(files), user_(user), inputs_(inputs) {}

  // Adds the file `name` of the folder `folder` ("" the current one);
  // `shownName` is how its messages name it. Its number in the set.
  std::size_t Add(const std::string& folder, const std::string& name,
                  std::string shownName);
  // Adds the file at `path` (a path as the user gave it), named so.
  std::size_t AddPath(const std::string& path);

  // Why a file of the set cannot be written.
  enum class Problem { None, IsInput, NotReplaceable, FolderBusy };
  struct Check {
    Problem problem = Problem::None;
    std::size_t file = 0;  // the first file with the problem
  };

  // Claims the folders and checks every file, in the order they were
  // added. Nothing is shown: the command tells the problem (Refuse gives
  // the usual message).
  [[nodiscard]] Check Prepare();

  // Shows the usual message of a problem: the file could not be created.
  bool Refuse(const Check& check);

  // One file being written: a temporary file beside it.
  class Writing {
   public:
    explicit operator bool() const { return temporary_ && *temporary_; }
    File& file() { return temporary_->file(); }

   private:
    friend class OutputSet;
    std::size_t index_ = 0;
    std::unique_ptr<TemporaryFile> temporary_;
  };

  // Begins file `index`; on failure its message has been shown.
  Writing Begin(std::size_t index);

  // What a write that did not store everything leaves: nothing (the older
  // file stays), or what was stored (a report keeps its whole entries).
  enum class Partial { Drop, Keep };

  // Closes and moves the file into place; `written` tells whether every
  // write succeeded. False after a failure, whose message has been shown.
  bool Finish(Writing& writing, bool written, Partial partial = Partial::Drop);

  // Writes file `index` whole with `bytes`, or leaves the older file.
  bool WriteWhole(std::size_t index, std::string_view bytes);

  // The path of file `index`, as the file system joined it.
  const std::string& PathOf(std::size_t index) const {
    return outputs_[index].path;
  }

 private:
  struct Output {
    std::string folder;
    std::string path;
    std::string shownName;
  };

  bool Fail(std::size_t index, const Message& kind);

  FileSystem& files_;
  UserInterface& user_;
  Inputs& inputs_;
  std::vector<Output> outputs_;
  std::vector<std::string> claimedFolders_;
  std::vector<std::unique_ptr<FileSystem::Claim>> claims_;
};

// Prepares `outputs`, a set of the one file `out` that a command writes
// only anew or with --force (`force`): false, the refusal shown, when OUT
// is an input (`sameAsBase` when it is the base at `basePath`, else
// `sameAsOther`), when it exists and `force` is not given, or when the set
// refuses it.
bool PrepareOut(OutputSet& outputs, FileSystem& files, UserInterface& user,
                const std::string& out, const std::string& basePath, bool force,
                std::string_view sameAsBase, std::string_view sameAsOther);

}  // namespace zt8
