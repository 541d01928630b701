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

// The same over bytes it owns, given in two parts read as one: an image
// made in memory (a ROM with a patch applied) after the copier header it
// keeps, so that the image need not be copied behind the header.
class OwnedBytesFile final : public File {
 public:
  OwnedBytesFile(std::vector<std::uint8_t> front,
                 std::vector<std::uint8_t> rest)
      : front_(std::move(front)), rest_(std::move(rest)) {}

  bool Size(std::uint64_t& size) override {
    size = front_.size() + rest_.size();
    return true;
  }
  bool Seek(std::uint32_t position) override {
    position_ = position;
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    got = 0;
    for (const std::vector<std::uint8_t>* part : {&front_, &rest_}) {
      const std::uint64_t start = part == &front_ ? 0 : front_.size();
      if (got == count || position_ >= start + part->size()) continue;
      const auto from = static_cast<std::size_t>(position_ - start);
      const std::size_t take = std::min(count - got, part->size() - from);
      std::memcpy(out + got, part->data() + from, take);
      got += take;
      position_ += take;
    }
    return true;
  }
  bool Write(const void*, std::size_t) override { return false; }

 private:
  std::vector<std::uint8_t> front_;
  std::vector<std::uint8_t> rest_;
  std::uint64_t position_ = 0;
};

}  // namespace zt8
