// The parts of an image that edits may change, held in memory twice: as
// the base image has them and as the target is to have them. The rest of
// the image is the base's, read from its file only when it is needed, so
// that editing a few tables of a 4 MiB image holds a few kilobytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "io/file.h"
#include "rom/patch_format.h"
#include "rom/rom_error.h"

namespace zt8 {

class RomImage;

class ImageWindows {
 public:
  struct Window {
    std::uint32_t offset = 0;  // ROM offset
    std::vector<std::uint8_t> base;
    std::vector<std::uint8_t> target;
    // The bits of the target that edits own (set), and that may therefore
    // differ from the base's.
    std::vector<std::uint8_t> owned;
    std::uint32_t End() const {
      return offset + static_cast<std::uint32_t>(base.size());
    }
  };

  // Plans a window over [offset, offset + length), cut at the image's end.
  // Windows that overlap, or lie within PatchJoinGap bytes of each other,
  // become one.
  void Add(std::uint32_t offset, std::uint64_t length);

  // Reads every planned window from the image of `rom`, of `imageSize`
  // bytes; the target starts as the base. False when a read fails or ends
  // early.
  [[nodiscard]] bool Read(RomImage& rom, std::uint64_t imageSize);

  // The bytes [offset, offset + length) of one window; empty when no
  // window holds all of them.
  std::span<const std::uint8_t> Base(std::uint32_t offset,
                                     std::uint64_t length) const;
  std::span<std::uint8_t> Target(std::uint32_t offset, std::uint64_t length);
  std::span<const std::uint8_t> Target(std::uint32_t offset,
                                       std::uint64_t length) const;
  // Marks the target's bytes [offset, offset + length) as the edits'.
  void Own(std::uint32_t offset, std::uint64_t length);
  // Marks the bits `mask` of the target's byte at `offset` as the edits'.
  void OwnBits(std::uint32_t offset, std::uint8_t mask);

  // Whether any target byte differs from the base's; whether every
  // differing bit is one the edits own.
  bool Changed() const;
  bool OnlyOwnedChanged() const;

  // Lays the target's windows over `image`, the whole base image.
  void ApplyTo(std::span<std::uint8_t> image) const;

  // The two images as a patch sees them; the CRC-32s are the caller's.
  ChangedImage Change(std::uint64_t imageSize) const;

  const std::vector<Window>& windows() const { return windows_; }

 private:
  // The number of the window that holds all of [offset, offset + length),
  // or the number of windows when none does.
  std::size_t Holding(std::uint32_t offset, std::uint64_t length) const;

  std::uint64_t imageSize_ = 0;
  std::vector<Window> windows_;  // in order of their offsets
};

// The target image as a file, for the dump's own decoder: the base image of
// `rom` (without its copier header) with the target's windows laid over it.
// Read only; good while both live.
class WindowedFile final : public File {
 public:
  WindowedFile(RomImage& rom, std::uint64_t imageSize,
               const ImageWindows& windows)
      : rom_(rom), size_(imageSize), windows_(windows) {}

  bool Size(std::uint64_t& size) override {
    size = size_;
    return true;
  }
  bool Seek(std::uint32_t position) override {
    position_ = position;
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override;
  bool Write(const void*, std::size_t) override { return false; }

 private:
  RomImage& rom_;
  std::uint64_t size_;
  const ImageWindows& windows_;
  std::uint64_t position_ = 0;
};

}  // namespace zt8
