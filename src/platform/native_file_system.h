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
  // A regular file to look at: POSIX takes no lock, Windows shares it with
  // everybody (a file another handle holds with no sharing still fails).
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
  // POSIX: a file the user may not write (root may write any). Windows: a
  // file with the read-only attribute.
  bool MayReplace(const std::string& path) override;
};

}  // namespace zt8
