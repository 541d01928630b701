// The files the run opens, creates and replaces. One implementation per
// operating system (platform/posix, platform/win32) and one in memory
// (platform/memory) for the browser page, the tests and the fuzzers.
// Paths are UTF-8.
#pragma once

#include <memory>
#include <string>

#include "io/file.h"

namespace zt8 {

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // Opens an existing regular file for reading only, shared with nobody
  // that honours the lock. Null when the file is missing, is not a regular
  // file, cannot be written by the user (as a sign that it is not theirs to
  // use) or is in use.
  [[nodiscard]] virtual std::unique_ptr<File> OpenExclusive(
      const std::string& path) = 0;

  // Creates a file for writing, shared with nobody, replacing any file of
  // that name: it is written from its start, and SetEnd() ends it after
  // the last byte written. Null when it cannot be created or the name is
  // not a regular file.
  [[nodiscard]] virtual std::unique_ptr<File> CreateAlways(
      const std::string& path) = 0;

  // Creates a new file for writing beside `path` (in the same folder) under
  // a name of its own, given back in `temporaryPath`. Null when it cannot.
  [[nodiscard]] virtual std::unique_ptr<File> CreateTemporary(
      const std::string& path, std::string& temporaryPath) = 0;

  // Moves a closed temporary file over `path` in one step, replacing any
  // file of that name. False when it cannot (the temporary file stays).
  [[nodiscard]] virtual bool Replace(const std::string& temporaryPath,
                                     const std::string& path) = 0;

  // Removes a closed temporary file; nothing happens when it is not there.
  virtual void Remove(const std::string& temporaryPath) = 0;

  // True when `path` is an existing folder that files can be created in.
  [[nodiscard]] virtual bool IsWritableFolder(const std::string& path) = 0;

  // The path of the file `name` (a plain file name) in `folder`, "" being
  // the current folder, as this system joins them. Empty when the folder
  // cannot be made into a path (the file of an empty path is never created).
  [[nodiscard]] virtual std::string Join(const std::string& folder,
                                         const std::string& name) = 0;

  // False when `path` is an existing file the user may not write (a
  // read-only file): the run neither replaces nor rewrites it. True when
  // there is no such file.
  [[nodiscard]] virtual bool MayReplace(const std::string& path) = 0;
};

}  // namespace zt8
