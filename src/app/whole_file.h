// Writing a file whole or not at all: into a temporary file beside it,
// then moved over it in one step, so that a reader sees the old file or the
// new one, never a part.
#pragma once

#include <memory>
#include <string>

#include "io/file_system.h"

namespace zt8 {

// A temporary file made for one output file: removed when this goes unless
// it was moved into place, on every path out of the run, an exception among
// them.
class TemporaryFile {
 public:
  TemporaryFile(FileSystem& files, const std::string& path)
      : files_(files), path_(path) {
    file_ = files_.CreateTemporary(path_, name_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    file_.reset();
    if (!name_.empty()) files_.Remove(name_);
  }

  explicit operator bool() const { return file_ != nullptr; }
  File& file() { return *file_; }

  // Closes the file; false when the system did not store what was written.
  bool Close() {
    const bool closed = file_->Close();
    file_.reset();
    return closed;
  }
  // Moves the closed file over the output file.
  bool MoveIntoPlace() {
    if (!files_.Replace(name_, path_)) return false;
    name_.clear();
    return true;
  }

 private:
  FileSystem& files_;
  std::string path_;
  std::string name_;
  std::unique_ptr<File> file_;
};

}  // namespace zt8
