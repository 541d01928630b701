// A read-only file over bytes in memory, for reading an image that has
// already been read whole through the ROM reader's own code.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "io/file.h"

namespace zt8 {

class SpanFile final : public File {
 public:
  explicit SpanFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  // Any position may be set, as on a disk file; reads past the end get
  // nothing.
  bool Seek(std::uint32_t position) override {
    position_ = position;
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = position_ < bytes_.size()
              ? std::min(count,
                         static_cast<std::size_t>(bytes_.size() - position_))
              : 0;
    if (got != 0) std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return true;
  }
  bool Write(const void*, std::size_t) override { return false; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

// The same over bytes it owns: an image made in memory (a ROM with a patch
// applied).
class BytesFile final : public File {
 public:
  explicit BytesFile(std::vector<std::uint8_t> bytes)
      : bytes_(std::move(bytes)), view_(bytes_) {}

  bool Size(std::uint64_t& size) override { return view_.Size(size); }
  bool Seek(std::uint32_t position) override { return view_.Seek(position); }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    return view_.Read(buffer, count, got);
  }
  bool Write(const void*, std::size_t) override { return false; }

 private:
  std::vector<std::uint8_t> bytes_;
  SpanFile view_;
};

}  // namespace zt8
