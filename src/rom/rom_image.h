// The open ROM image: its file, the size of the copier header in front of
// the ROM data, and what has been read so far of the fixed-string table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "rom/fixed_strings.h"

namespace zt8 {

// ROM offsets, counted from the first byte of the ROM data.
inline constexpr std::uint32_t MonsterTableOffset = 0x20000;
inline constexpr std::uint32_t ItemTableOffset = 0x40043;
inline constexpr std::uint32_t FixedStringTableOffset = 0x3ECFB7;

// The accepted image sizes; only the 4 MiB image may carry a copier header.
inline constexpr std::uint64_t HeaderedRomSize = 0x400200;
inline constexpr std::uint64_t PlainRomSize = 0x400000;
inline constexpr std::uint64_t LargeRomSize = 0x600000;
inline constexpr std::uint32_t CopierHeaderSize = 512;

// Blocks of ROM data read so far for the record readers: the monster and
// item tables each lie within one block, so a run reads each table once
// instead of positioning and reading for every record.
class RomBlockCache {
 public:
  static constexpr std::uint32_t BlockSize = 8192;

  struct Block {
    std::uint32_t start = 0;          // ROM offset, a multiple of BlockSize
    std::vector<std::uint8_t> bytes;  // fewer than BlockSize at the file's end
    bool loaded = false;
  };

  // The block that starts at `start`, if it has been read.
  const Block* Find(std::uint32_t start) const;
  // A block to read `start` into, replacing the oldest one.
  Block& Replace(std::uint32_t start);

 private:
  std::array<Block, 4> blocks_;
  std::size_t next_ = 0;
};

struct RomImage {
  explicit RomImage(Platform& platform) : platform(platform) {}

  Platform& platform;          // shows the readers' messages
  std::unique_ptr<File> file;  // null while closed
  std::uint32_t HeaderOffset = 0;
  // What has been read of the file; valid only while it stays open.
  FixedStringCache strings;
  RomBlockCache blocks;

  // Takes an open, accepted file; what was read of an earlier one is dropped.
  void Attach(std::unique_ptr<File> opened, std::uint32_t headerOffset) {
    Close();
    file = std::move(opened);
    HeaderOffset = headerOffset;
  }

  void Close() {
    strings = FixedStringCache();
    blocks = RomBlockCache();
    file.reset();
    HeaderOffset = 0;
  }
};

// Opens `path` exclusively and accepts it by its size alone. On failure the
// message has been shown and `rom` stays closed.
bool OpenRomImage(RomImage& rom, const std::string& path);

// The header offset for a file size, or false when the size is not accepted.
bool HeaderOffsetForSize(std::uint64_t size, std::uint32_t& headerOffset);

// Positions the file at a ROM offset (the header is skipped).
bool SeekRom(RomImage& rom, std::uint32_t romOffset);

// Reads on from the current position; `got` is 0 only at the end of the file.
bool ReadRom(RomImage& rom, void* buffer, std::size_t count, std::size_t& got);

// Reads one whole record from a ROM offset, through the block cache. When
// positioning fails it returns false without a message; when the read fails
// or ends early it shows `readFailed` and returns false.
bool ReadRecordBytes(RomImage& rom, std::uint32_t romOffset,
                     std::span<std::uint8_t> bytes, const Message& readFailed);

}  // namespace zt8
