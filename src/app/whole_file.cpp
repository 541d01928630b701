#include "app/whole_file.h"

#include <memory>

namespace zt8 {

WholeFileOutcome WriteWholeFile(FileSystem& files, const std::string& path,
                                std::string_view bytes) {
  std::string temporary;
  std::unique_ptr<File> file = files.CreateTemporary(path, temporary);
  if (!file) return WholeFileOutcome::NotCreated;
  const bool written = file->Write(bytes.data(), bytes.size());
  // Closed before it is moved or removed; a close that did not store what
  // was written fails the write.
  const bool stored = file->Close();
  file.reset();
  if (!written || !stored) {
    files.Remove(temporary);
    return WholeFileOutcome::WriteFailed;
  }
  if (!files.Replace(temporary, path)) {
    files.Remove(temporary);
    return WholeFileOutcome::NotCreated;
  }
  return WholeFileOutcome::Written;
}

}  // namespace zt8
