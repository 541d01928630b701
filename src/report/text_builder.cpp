/*
 * Makes room for a builder that has run short, by handing text to its sink or growing its string.
 */
#include "report/text_builder.h"

namespace zt8 {

void TextBuilder::HandOn(std::size_t count) {
  // After a refusal the rest is dropped: the text is lost anyway.
  if (count != 0 && taken_) taken_ = sink_->Take(text_.data(), count);
  std::memmove(text_.data(), text_.data() + count, used_ - count);
  used_ -= count;
}

void TextBuilder::MakeRoom(std::size_t count) {
  if (sink_ != nullptr && used_ + count > text_.capacity()) {
    // With a room of 1000 and 2500 bytes used, 2000 go on and 500 move to the front; less than one
    // room goes on whole.
    HandOn(used_ >= room_ ? used_ / room_ * room_ : used_);
    if (count <= text_.size() - used_) return;
  }
  Grow(count);
}

void TextBuilder::Grow(std::size_t count) {
  constexpr std::size_t Step = 4096;
  const std::size_t needed = used_ + count;
  std::size_t size = std::min(used_ + std::max(count, Step), text_.capacity());
  if (needed > text_.capacity()) {
    size = std::max(2 * text_.capacity(), needed);
  }
  text_.resize(size);
}

}  // namespace zt8
