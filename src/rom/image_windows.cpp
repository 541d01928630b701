#include "rom/image_windows.h"

#include <algorithm>
#include <cstring>

#include "rom/rom_image.h"

namespace zt8 {

void ImageWindows::Add(std::uint32_t offset, std::uint64_t length) {
  if (length == 0) return;
  std::uint64_t begin = offset;
  std::uint64_t end = begin + length;
  // Kept in order; a window near enough to another joins it.
  auto at = windows_.begin();
  while (at != windows_.end() && at->End() + PatchJoinGap < begin) ++at;
  while (at != windows_.end() && at->offset <= end + PatchJoinGap) {
    begin = std::min<std::uint64_t>(begin, at->offset);
    end = std::max<std::uint64_t>(end, at->End());
    at = windows_.erase(at);
  }
  Window window;
  window.offset = static_cast<std::uint32_t>(begin);
  window.base.resize(static_cast<std::size_t>(end - begin));
  windows_.insert(at, std::move(window));
}

bool ImageWindows::Read(RomImage& rom, std::uint64_t imageSize) {
  imageSize_ = imageSize;
  for (Window& window : windows_) {
    if (window.offset >= imageSize) {
      window.base.clear();
    } else if (window.End() > imageSize) {
      window.base.resize(static_cast<std::size_t>(imageSize - window.offset));
    }
    std::size_t got = 0;
    if (!window.base.empty() &&
        (!rom.Seek(window.offset) ||
         !rom.Read(window.base.data(), window.base.size(), got) ||
         got != window.base.size())) {
      return false;
    }
    window.target = window.base;
    window.owned.assign(window.base.size(), 0);
  }
  std::erase_if(windows_, [](const Window& w) { return w.base.empty(); });
  return true;
}

std::size_t ImageWindows::Holding(std::uint32_t offset,
                                  std::uint64_t length) const {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (offset >= windows_[i].offset && offset + length <= windows_[i].End()) {
      return i;
    }
  }
  return windows_.size();
}

std::span<const std::uint8_t> ImageWindows::Base(std::uint32_t offset,
                                                 std::uint64_t length) const {
  const std::size_t i = Holding(offset, length);
  if (i == windows_.size()) return {};
  return std::span(windows_[i].base)
      .subspan(offset - windows_[i].offset, static_cast<std::size_t>(length));
}

std::span<const std::uint8_t> ImageWindows::Target(std::uint32_t offset,
                                                   std::uint64_t length) const {
  const std::size_t i = Holding(offset, length);
  if (i == windows_.size()) return {};
  return std::span(windows_[i].target)
      .subspan(offset - windows_[i].offset, static_cast<std::size_t>(length));
}

std::span<std::uint8_t> ImageWindows::Target(std::uint32_t offset,
                                             std::uint64_t length) {
  const std::size_t i = Holding(offset, length);
  if (i == windows_.size()) return {};
  return std::span(windows_[i].target)
      .subspan(offset - windows_[i].offset, static_cast<std::size_t>(length));
}

void ImageWindows::Own(std::uint32_t offset, std::uint64_t length) {
  for (std::uint64_t i = 0; i < length; ++i) {
    OwnBits(static_cast<std::uint32_t>(offset + i), 0xFF);
  }
}

void ImageWindows::OwnBits(std::uint32_t offset, std::uint8_t mask) {
  for (Window& window : windows_) {
    if (offset >= window.offset && offset < window.End()) {
      window.owned[offset - window.offset] |= mask;
      return;
    }
  }
}

bool ImageWindows::Changed() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const Window& w) { return w.base != w.target; });
}

bool ImageWindows::OnlyOwnedChanged() const {
  for (const Window& window : windows_) {
    for (std::size_t i = 0; i < window.base.size(); ++i) {
      if (((window.base[i] ^ window.target[i]) & ~window.owned[i]) != 0) {
        return false;
      }
    }
  }
  return true;
}

void ImageWindows::ApplyTo(std::span<std::uint8_t> image) const {
  for (const Window& window : windows_) {
    if (window.End() > image.size()) continue;
    std::copy(window.target.begin(), window.target.end(),
              image.begin() + window.offset);
  }
}

ChangedImage ImageWindows::Change(std::uint64_t imageSize) const {
  ChangedImage change;
  change.size = imageSize;
  for (const Window& window : windows_) {
    change.windows.push_back({window.offset, window.base, window.target});
  }
  return change;
}

bool WindowedFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (position_ >= size_) return true;
  count = static_cast<std::size_t>(
      std::min<std::uint64_t>(count, size_ - position_));
  if (!rom_.Seek(static_cast<std::uint32_t>(position_)) ||
      !rom_.Read(buffer, count, got) || got != count) {
    return false;
  }
  auto* const bytes = static_cast<std::uint8_t*>(buffer);
  const std::uint64_t end = position_ + count;
  for (const ImageWindows::Window& window : windows_.windows()) {
    const std::uint64_t from =
        std::max<std::uint64_t>(position_, window.offset);
    const std::uint64_t to = std::min<std::uint64_t>(end, window.End());
    if (from >= to) continue;
    std::memcpy(bytes + (from - position_),
                window.target.data() + (from - window.offset),
                static_cast<std::size_t>(to - from));
  }
  position_ = end;
  return true;
}

}  // namespace zt8
