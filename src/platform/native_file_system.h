// The operating system's files behind the FileSystem interface: one class,
// implemented once per operating system (posix/posix_file_system.cpp,
// win32/win32_file_system.cpp). The front ends run on it, and so do the
// tests of the file layer.
#pragma once

#include <memory>
#include <string>

#include "io/file_system.h"

namespace zt8 {

class NativeFileSystem final : public FileSystem {
 public:
  // The ROM: a regular file, opened for reading only and shared with nobody;
  // refused when the user may not write it.
  std::unique_ptr<File> OpenExclusive(const std::string& path) override;
  // Any regular file, to be read only; not refused for being read-only.
  // Windows: shared with other readers and writers and with deletion, so a
  // file another program holds open (a spreadsheet) can still be read.
  std::unique_ptr<File> OpenForReading(const std::string& path) override;
  // The folder, held with an flock while the run writes there.
  std::unique_ptr<Claim> ClaimFolder(const std::string& path) override;
  std::unique_ptr<File> CreateTemporary(const std::string& path,
                                        std::string& temporaryPath) override;
  bool Replace(const std::string& temporaryPath,
               const std::string& path) override;
  void Remove(const std::string& temporaryPath) override;
  bool IsWritableFolder(const std::string& path) override;
  PathStatus StatusOf(const std::string& path) override;
  // POSIX: joined with '/'. Windows: the folder made a full path with
  // GetFullPathNameW ("Y:" is the current folder on drive Y:), joined with
  // a backslash; a path that starts with \\?\ is taken as it is, as
  // Windows takes it.
  std::string Join(const std::string& folder, const std::string& name) override;
  // Joined to the current folder: POSIX, with '/' (getcwd); Windows, as
  // GetFullPathNameW makes a full path ("Y:x" against the current folder of
  // Y:, "\\x" against the current drive).
  std::string AbsolutePath(const std::string& path) override;
#ifdef _WIN32
  // The last name without the dots and spaces that end it.
  std::string StoredPath(const std::string& path) override;
  // The folder of the full path (its last '\\' or '/' kept), so that
  // "Y:x" and "\\x" name the folder they are in.
  std::string FolderOf(const std::string& path) override;
#endif
  // POSIX: a file the user may not write (root may write any). Windows: a
  // file with the read-only attribute.
  bool MayReplace(const std::string& path) override;
};

}  // namespace zt8
