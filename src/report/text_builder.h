// Text built from many small pieces, as the exports are: each piece is
// copied into room made ahead, without the per-call checks and calls of
// std::string's append, which cost the exports more than their contents.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace zt8 {

class TextBuilder {
 public:
  // `expected` bytes of room to start with; it grows as needed. The room
  // is reserved, and made usable a page or so at a time as it fills, so
  // that memory the text never reaches is never touched.
  explicit TextBuilder(std::size_t expected) { text_.reserve(expected); }
  // The same in `storage`, whose memory is used again (its text is not).
  TextBuilder(std::string storage, std::size_t expected)
      : text_(std::move(storage)) {
    text_.clear();
    text_.reserve(expected);
  }

  void Append(std::string_view piece) {
    std::memcpy(Room(piece.size()), piece.data(), piece.size());
    used_ += piece.size();
  }
  void Append(char c) {
    *Room(1) = c;
    ++used_;
  }
  void Number(std::uint64_t value) {
    char* const first = Room(20);
    used_ += static_cast<std::size_t>(
        std::to_chars(first, first + 20, value).ptr - first);
  }
  void Spaces(std::size_t count) {
    std::memset(Room(count), ' ', count);
    used_ += count;
  }
  // Room for `count` more bytes at the end, to be written and then counted
  // with Commit.
  char* Room(std::size_t count) {
    if (count > text_.size() - used_) Grow(count);
    return text_.data() + used_;
  }
  void Commit(std::size_t count) { used_ += count; }
  std::size_t size() const { return used_; }
  char back() const { return text_[used_ - 1]; }

  // The text; the builder is empty afterwards.
  std::string Take() {
    text_.resize(used_);
    used_ = 0;
    return std::move(text_);
  }

 private:
  // Makes `count` more bytes usable: within the reserved room a step of
  // at least 4 KiB, beyond it twice the room.
  void Grow(std::size_t count) {
    constexpr std::size_t Step = 4096;
    std::size_t size = used_ + std::max(count, Step);
    if (size > text_.capacity()) {
      size = std::max(2 * text_.capacity(), used_ + count);
    }
    text_.resize(size);
  }

  std::string text_;
  std::size_t used_ = 0;
};

}  // namespace zt8
