// The longest path the system takes, less one: a path of this many bytes
// or more names no file.
#pragma once

#include <climits>
#include <cstddef>

namespace zt8 {

#ifdef PATH_MAX
inline constexpr std::size_t kPathLimit = PATH_MAX;
#else
inline constexpr std::size_t kPathLimit = 4096;
#endif

}  // namespace zt8
