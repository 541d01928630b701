// The operating system's files behind the File interface, one implementation
// per platform. The platform front ends use these, and so do tests.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace zt8 {

// Opens an existing regular file for reading only, shared with nobody that
// honours the lock; refused when the user may not write it.
std::unique_ptr<File> OpenExclusiveFile(const std::string& path);

// Creates a regular file for writing, or opens the one of that name to be
// written from its start and ended with SetEnd; shared with nobody.
std::unique_ptr<File> CreateFileAlways(const std::string& path);

#ifdef _WIN32
// Creates a file that does not exist yet, for writing, shared with nobody.
std::unique_ptr<File> CreateNewFile(const std::string& path);
#endif

}  // namespace zt8
