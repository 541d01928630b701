// Views of files through the system's mappings. A mapped file that another
// program cuts short while it is viewed would end this one (SIGBUS at the
// first read of a lost page): while a view is open, a bus error inside it
// puts zero pages in place of the lost part, from the page read to the
// view's end, and marks the view as no longer intact, and the read goes on.
// A bus error anywhere else is left to what handled it before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "io/file.h"

namespace zt8 {

// A view of `count` bytes of the open file `fd` from `from`, read in at
// once; null when there is none (an empty view, a failed mapping, no room
// for another view open at the same time), and then the bytes are read.
std::unique_ptr<FileView> MapFileView(int fd, std::uint64_t from,
                                      std::size_t count);

}  // namespace zt8
