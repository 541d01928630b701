// The open ROM image: its file, the size of the copier header in front of
// the ROM data, and what has been read of it so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "io/file.h"
#include "rom/fixed_strings.h"
#include "rom/rom_error.h"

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

class RomImage {
 public:
  RomImage() = default;
  RomImage(const RomImage&) = delete;
  RomImage& operator=(const RomImage&) = delete;

  // Takes an opened file and accepts it by its size alone: WrongSize when it
  // is none of the accepted sizes (the file is then closed). What was read
  // of an earlier file is dropped.
  RomError Open(std::unique_ptr<File> file);
  // Takes a file already accepted, with its header offset.
  void Attach(std::unique_ptr<File> file, std::uint32_t headerOffset);
  void Close();
  // Lets go of what was read and kept (the blocks and the fixed strings),
  // giving their memory back; later reads read the file again.
  void DropCaches();
  bool IsOpen() const { return file_ != nullptr; }
  std::uint32_t HeaderOffset() const { return headerOffset_; }

  // Positions the file at a ROM offset (the header is skipped).
  bool Seek(std::uint32_t romOffset);
  // Reads on from the current position; `got` is short only at the end.
  bool Read(void* buffer, std::size_t count, std::size_t& got);

  // Reads one whole record from a ROM offset, through the block cache:
  // PositioningFailed, or `readFailed` when the read fails or ends early.
  RomError ReadRecord(std::uint32_t romOffset, std::span<std::uint8_t> bytes,
                      RomError readFailed);

  // What has been read of the fixed-string table; valid while open.
  FixedStringCache& strings() { return strings_; }

 private:
  std::unique_ptr<File> file_;
  std::uint32_t headerOffset_ = 0;
  FixedStringCache strings_;
  RomBlockCache blocks_;
};

// The header offset for a file size, or false when the size is not accepted.
bool HeaderOffsetForSize(std::uint64_t size, std::uint32_t& headerOffset);

}  // namespace zt8
