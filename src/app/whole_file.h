// Writing a file whole or not at all: into a temporary file beside it,
// then moved over it in one step, so that a reader sees the old file or the
// new one, never a part.
#pragma once

#include <string>
#include <string_view>

#include "io/file_system.h"

namespace zt8 {

enum class WholeFileOutcome { Written, NotCreated, WriteFailed };

// Writes `bytes` as `path`; on failure the temporary file is removed and
// any older file of the name stays as it was.
WholeFileOutcome WriteWholeFile(FileSystem& files, const std::string& path,
                                std::string_view bytes);

}  // namespace zt8
