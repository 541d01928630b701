// An open file, as every layer sees it: the ROM reader reads through it, the
// run writes the reports through it, and each file system implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace zt8 {

// Which file an open file is, whatever name it was opened by: equal for two
// opens of one file, different for two files (a device and a number on it,
// as the system counts them).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Destroying it closes it; it is never shared or copied. Every call says
// whether it worked, and a caller that ignores the answer is refused by the
// compiler.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;

  // The whole size of the file in bytes.
  [[nodiscard]] virtual bool Size(std::uint64_t& size) = 0;
  // Sets the position for the next read or write, counted from the start.
  [[nodiscard]] virtual bool Seek(std::uint32_t position) = 0;
  // Reads up to `count` bytes; `got` is less than `count` only at the end of
  // the file. Returns false when the read itself fails.
  [[nodiscard]] virtual bool Read(void* buffer, std::size_t count,
                                  std::size_t& got) = 0;
  // Writes all `count` bytes, or returns false with the file cut back to
  // where this write began.
  [[nodiscard]] virtual bool Write(const void* data, std::size_t count) = 0;
  // Closes the file and says whether everything written was stored: a file
  // system may report a write it had delayed (a full disk, a quota, a
  // server's I/O error) only here, and then the file was not written. After
  // it, no other call may be made. Destroying a file closes it too, without
  // an answer; a file only read needs none, which is what this default says.
  [[nodiscard]] virtual bool Close() { return true; }
  // Which file this is; false when that cannot be told.
  [[nodiscard]] virtual bool Identity(FileIdentity&) { return false; }
  // A digest of the file's bytes from `from` to its end that the system
  // has worked out already (the browser has SHA-1 and SHA-256 of its own,
  // on threads of its own), by the algorithm's name, "sha1" or "sha256":
  // fills `digest`, which is exactly the digest's size, and returns true.
  // False, the default, when there is none; the reader then works it out.
  [[nodiscard]] virtual bool KnownDigest(std::string_view /*algorithm*/,
                                         std::uint64_t /*from*/,
                                         std::span<std::uint8_t> /*digest*/) {
    return false;
  }
};

}  // namespace zt8
