#include "app/whole_file.h"

namespace zt8 {

WholeFileOutcome WriteWholeFile(FileSystem& files, const std::string& path,
                                std::string_view bytes) {
  TemporaryFile temporary(files, path);
  if (!temporary) return WholeFileOutcome::NotCreated;
  const bool written = temporary.file().Write(bytes.data(), bytes.size());
  // Closed before it is moved; a close that did not store what was written
  // fails the write.
  if (!temporary.Close() || !written) return WholeFileOutcome::WriteFailed;
  if (!temporary.MoveIntoPlace()) return WholeFileOutcome::NotCreated;
  return WholeFileOutcome::Written;
}

}  // namespace zt8
