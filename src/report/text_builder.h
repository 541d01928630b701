// Text built from many small pieces, as the exports are: each piece is
// copied into room made ahead, without the per-call checks and calls of
// std::string's append, which cost the exports more than their contents.
//
// A builder either keeps the whole text (and grows as needed), or hands it
// on to a sink each time its room has filled, so that a file of any size
// is made in one small buffer that stays in the cache and is reused from
// one file to the next.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace zt8 {

// Where a builder's text goes, piece by piece, in order.
class TextSink {
 public:
  TextSink() = default;
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  virtual ~TextSink() = default;

  // Takes the next `size` bytes of the text; false when they could not be
  // taken (the text is then incomplete).
  [[nodiscard]] virtual bool Take(const char* data, std::size_t size) = 0;
};

class TextBuilder {
 public:
  // Keeps the whole text; `expected` bytes of room to start with.
  explicit TextBuilder(std::size_t expected) : room_(expected) {
    text_ = std::make_unique_for_overwrite<char[]>(room_);
  }
  // Hands the text to `sink` whenever `room` bytes would be exceeded, and
  // at Finish. A piece larger than the room grows it.
  TextBuilder(std::size_t room, TextSink& sink) : TextBuilder(room) {
    sink_ = &sink;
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
    if (value < 100) {  // most numbers of the exports: one or two digits
      const auto digits = static_cast<unsigned>(value);
      first[0] = static_cast<char>('0' + digits / 10);
      first[1] = static_cast<char>('0' + digits % 10);
      const std::size_t count = digits < 10 ? 1 : 2;
      if (count == 1) first[0] = first[1];
      used_ += count;
      return;
    }
    used_ += static_cast<std::size_t>(
        std::to_chars(first, first + 20, value).ptr - first);
  }
  void Spaces(std::size_t count) {
    std::memset(Room(count), ' ', count);
    used_ += count;
  }
  // Room for `count` more bytes at the end, to be written and then counted
  // with Commit. What is written there is part of the text only once
  // committed: the next Room may hand the text on and reuse the room.
  char* Room(std::size_t count) {
    if (count > room_ - used_) MakeRoom(count);
    return text_.get() + used_;
  }
  void Commit(std::size_t count) { used_ += count; }

  // The text, of a builder that keeps it; the builder is empty afterwards.
  std::string Take() {
    std::string text(text_.get(), used_);
    used_ = 0;
    return text;
  }

  // Hands what is left to the sink. True when the sink took all of the
  // text since the last Finish; the builder starts a new text either way.
  [[nodiscard]] bool Finish() {
    HandOn();
    const bool taken = taken_;
    taken_ = true;
    return taken;
  }

 private:
  void HandOn() {
    // After a refusal the rest is dropped: the text is lost anyway.
    if (used_ != 0 && taken_) taken_ = sink_->Take(text_.get(), used_);
    used_ = 0;
  }

  void MakeRoom(std::size_t count) {
    if (sink_ != nullptr) {
      HandOn();
      if (count <= room_) return;
    }
    const std::size_t room = std::max(2 * room_, used_ + count);
    std::unique_ptr<char[]> text = std::make_unique_for_overwrite<char[]>(room);
    std::memcpy(text.get(), text_.get(), used_);
    text_ = std::move(text);
    room_ = room;
  }

  std::unique_ptr<char[]> text_;
  std::size_t room_;
  std::size_t used_ = 0;
  TextSink* sink_ = nullptr;
  bool taken_ = true;
};

}  // namespace zt8
