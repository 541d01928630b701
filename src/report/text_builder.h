// Text built from many small pieces, as the reports and exports are: each
// piece is copied into room made ahead, without the per-call checks and
// calls of std::string's append, which cost the exports more than their
// contents.
//
// A builder either keeps the whole text (and grows as needed), or hands it
// on to a sink each time its room has filled, so that a file of any size
// is made in one small buffer that stays in the cache and is reused from
// one file to the next. It hands on whole multiples of the room, so that a
// file written piece by piece is written in blocks of that size on their
// own boundaries: a file system that keeps a file's pages in blocks as
// large as the writes stores and later frees such a file at a fraction of
// the cost of the same bytes written at odd sizes.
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
  // Keeps the whole text; `expected` bytes of room to start with, and it
  // grows as needed. The room is reserved, and made usable a page or so at
  // a time as it fills, so that memory the text never reaches is never
  // touched.
  explicit TextBuilder(std::size_t expected) { text_.reserve(expected); }
  // The same in `storage`, whose memory is used again (its text is not).
  TextBuilder(std::string storage, std::size_t expected)
      : text_(std::move(storage)) {
    text_.clear();
    text_.reserve(expected);
  }
  // Hands the text to `sink` in whole multiples of `room` bytes, and the
  // rest at Finish. A piece that does not fit in the room and the slack
  // after it hands on what there is first, or grows the room.
  TextBuilder(std::size_t room, TextSink& sink)
      : TextBuilder(std::string(), room, sink) {}
  // The same in `storage`, whose memory is used again.
  TextBuilder(std::string storage, std::size_t room, TextSink& sink)
      : TextBuilder(std::move(storage), SinkCapacity(room)) {
    sink_ = &sink;
    room_ = room;
  }
  // The memory a builder that hands on `room` bytes at a time works in.
  static constexpr std::size_t SinkCapacity(std::size_t room) {
    return room + SinkSlack;
  }

  void Append(std::string_view piece) {
    CommitAt(Put(Room(piece.size()), piece));
  }
  void Append(char c) { CommitAt(Put(Room(1), c)); }
  void AppendShort(std::string_view piece) {
    CommitAt(PutShort(Room(piece.size()), piece));
  }
  void Number(std::uint64_t value) {
    CommitAt(PutNumber(Room(MaxDigits), value));
  }
  void Spaces(std::size_t count) {
    std::memset(Room(count), ' ', count);
    used_ += count;
  }

  // Several pieces are written with one check for room: Room for the most
  // they can take, the pieces put one after another through the cursor it
  // gives, and the cursor's end committed with CommitAt. (A cursor in a
  // local variable also spares the reloads of the builder's state that each
  // byte written through the builder would cost.)
  static constexpr std::size_t MaxDigits = 20;
  static char* Put(char* at, std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    return at + piece.size();
  }
  // The same for a piece whose size is known only when run, and short as a
  // rule: copied in a few moves of a fixed size, which overlap where the
  // size is not theirs, instead of a call of memcpy.
  static char* PutShort(char* at, std::string_view piece) {
    const char* const from = piece.data();
    const std::size_t size = piece.size();
    if (size > 64) {
      std::memcpy(at, from, size);
    } else if (size > 32) {
      std::memcpy(at, from, 32);
      std::memcpy(at + size - 32, from + size - 32, 32);
    } else if (size > 16) {
      std::memcpy(at, from, 16);
      std::memcpy(at + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
      std::memcpy(at, from, 8);
      std::memcpy(at + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(at, from, 4);
      std::memcpy(at + size - 4, from + size - 4, 4);
    } else if (size != 0) {
      at[0] = from[0];
      at[size / 2] = from[size / 2];
      at[size - 1] = from[size - 1];
    }
    return at + size;
  }
  static char* Put(char* at, char c) {
    *at = c;
    return at + 1;
  }
  // At most MaxDigits.
  static char* PutNumber(char* at, std::uint64_t value) {
    if (value < 10) return Put(at, static_cast<char>('0' + value));
    return std::to_chars(at, at + MaxDigits, value).ptr;
  }
  void CommitAt(const char* end) {
    used_ = static_cast<std::size_t>(end - text_.data());
  }

  // Room for `count` more bytes at the end, to be written and then counted
  // with Commit. What is written there is part of the text only once
  // committed: the next Room may hand the text on and reuse the room.
  char* Room(std::size_t count) {
    if (count > text_.size() - used_) MakeRoom(count);
    return text_.data() + used_;
  }
  void Commit(std::size_t count) { used_ += count; }
  // The text so far, of a builder that keeps it.
  std::size_t size() const { return used_; }
  char back() const { return text_[used_ - 1]; }

  // The text, of a builder that keeps it; the builder is empty afterwards.
  std::string Take() {
    text_.resize(used_);
    used_ = 0;
    return std::move(text_);
  }

  // Hands what is left to the sink. True when the sink took all of the
  // text since the last Finish; the builder starts a new text either way.
  [[nodiscard]] bool Finish() {
    HandOn(used_);
    const bool taken = taken_;
    taken_ = true;
    return taken;
  }

 private:
  // Room past a sink's blocks for the piece that crosses a block's end:
  // more than any piece the renderers write but their rare long texts.
  static constexpr std::size_t SinkSlack = 4096;

  // Hands on the first `count` bytes and moves the rest to the front.
  void HandOn(std::size_t count);
  // What Room does when the room is short: hands the text on, or grows it.
  // Compiled apart from the builder's inline calls, so that each of those
  // is a compare and a copy, without the registers and the code the rare
  // path would add to every one of them.
  void MakeRoom(std::size_t count);
  // Makes `count` more bytes usable: within the reserved room a step of
  // at least 4 KiB (or the rest of the room), beyond it twice the room.
  void Grow(std::size_t count);

  std::string text_;
  std::size_t used_ = 0;
  TextSink* sink_ = nullptr;
  std::size_t room_ = 0;  // of a builder with a sink
  bool taken_ = true;
};

}  // namespace zt8
