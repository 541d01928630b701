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

  // Opens an existing regular file to be read only, for looking at it: not
  // refused for being read-only or in use, since nothing is written or
  // kept. Null when the file is missing or is not a regular file. By
  // default, as OpenExclusive.
  [[nodiscard]] virtual std::unique_ptr<File> OpenForReading(
      const std::string& path) {
    return OpenExclusive(path);
  }

  // Held while a run writes into a folder; the folder is free again when it
  // is destroyed.
  class Claim {
   public:
    Claim() = default;
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    virtual ~Claim() = default;
  };

  // Claims the folder `path` ("" for the current one) for one run, so that
  // two runs cannot write their files into it at the same time, and removes
  // the temporary files that runs which ended without cleaning up left
  // there. Null when another run holds it.
  [[nodiscard]] virtual std::unique_ptr<Claim> ClaimFolder(
      const std::string& path) = 0;

  // Creates a new, empty file for writing beside the file `path` stands for
  // (in the same folder) under a name of its own, given back in
  // `temporaryPath`; when `path` names an existing file, the new one gets
  // its permissions where the system allows. Null when it cannot, or when
  // `path` names something that is no regular file.
  [[nodiscard]] virtual std::unique_ptr<File> CreateTemporary(
      const std::string& path, std::string& temporaryPath) = 0;

  // Moves a temporary file, closed with success, over `path` in one step,
  // replacing any file of that name: a reader sees the old file or the new
  // one, never a mix. When `path` is a symbolic link, the file it points to
  // is replaced and the link stays; another hard link of the old file keeps
  // the old content. False when it cannot (the temporary file stays).
  [[nodiscard]] virtual bool Replace(const std::string& temporaryPath,
                                     const std::string& path) = 0;

  // Removes a closed temporary file; nothing happens when it is not there.
  virtual void Remove(const std::string& temporaryPath) = 0;

  // True when `path` is an existing folder that files can be created in.
  [[nodiscard]] virtual bool IsWritableFolder(const std::string& path) = 0;

  // What is at `path`, following symbolic links.
  struct PathStatus {
    bool exists = false;      // a file, a folder, or a link that leads nowhere
    bool identified = false;  // `identity` tells which file it is
    FileIdentity identity;    // as File::Identity gives it
  };
  [[nodiscard]] virtual PathStatus StatusOf(const std::string& path) = 0;

  // The path of the file `name` (a plain file name) in `folder`, "" being
  // the current folder, as this system joins them. Empty when the folder
  // cannot be made into a path (the file of an empty path is never created).
  [[nodiscard]] virtual std::string Join(const std::string& folder,
                                         const std::string& name) = 0;

  // The folder `path` is in, as this system splits a path: "" when it names
  // no folder (a file of the current one).
  [[nodiscard]] virtual std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
  }

  // `path` made absolute against the current folder, as this system reads
  // it, so that it keeps naming the same file when the current folder
  // changes later (the Windows file dialog changes it as the user
  // browses). The empty path comes back as it is, and so does any path
  // when the current folder cannot be known. By default, `path` as it is:
  // a file system without a current folder that can change (the one in
  // memory, whose current folder is always "").
  [[nodiscard]] virtual std::string AbsolutePath(const std::string& path) {
    return path;
  }

  // The path under which a file created as `path` is stored: Windows drops
  // the dots and spaces that end the last name of a path, so "x.bps." is
  // stored as "x.bps". By default (POSIX, in memory), `path` as it is. What
  // the name says of the file, its extension, is read from this.
  [[nodiscard]] virtual std::string StoredPath(const std::string& path) {
    return path;
  }

  // False when `path` is an existing file the user may not write (a
  // read-only file): the run neither replaces nor rewrites it. True when
  // there is no such file.
  [[nodiscard]] virtual bool MayReplace(const std::string& path) = 0;
};

}  // namespace zt8
