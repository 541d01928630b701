// Writing files whole, and checking the output folder: one implementation
// per platform. The platform front ends use these, and so do tests.
#pragma once

#include <memory>
#include <string>

#include "platform/file.h"

namespace zt8 {

// Creates a new file beside `path`, under a name of its own that no other
// file has, given back in `temporaryPath`.
std::unique_ptr<File> CreateTemporaryFile(const std::string& path,
                                          std::string& temporaryPath);

// Moves `temporaryPath` over `path` in one step.
bool MoveFileOver(const std::string& temporaryPath, const std::string& path);

// Removes a file; nothing happens when it is not there.
void RemoveFile(const std::string& path);

// True when `path` is an existing folder that files can be created in.
bool IsWritableFolder(const std::string& path);

}  // namespace zt8
