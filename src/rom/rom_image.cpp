#include "rom/rom_image.h"

#include <algorithm>
#include <cstring>

#include "app/messages.h"

namespace zt8 {

bool HeaderOffsetForSize(std::uint64_t size, std::uint32_t& headerOffset) {
  if (size == HeaderedRomSize) {
    headerOffset = CopierHeaderSize;
    return true;
  }
  if (size == PlainRomSize || size == LargeRomSize) {
    headerOffset = 0;
    return true;
  }
  return false;
}

bool OpenRomImage(RomImage& rom, const std::string& path) {
  std::unique_ptr<File> file = rom.platform.OpenExclusive(path);
  if (!file) {
    rom.platform.ShowMessage(messages::kOpenFailed);
    return false;
  }
  // The whole size is compared, so that a file larger than 4 GiB cannot pass
  // for an accepted size by its low 32 bits.
  std::uint64_t size = 0;
  std::uint32_t headerOffset = 0;
  if (!file->Size(size) || !HeaderOffsetForSize(size, headerOffset)) {
    file.reset();  // closed before the user sees the message
    rom.platform.ShowMessage(messages::kWrongSize);
    return false;
  }
  rom.Attach(std::move(file), headerOffset);
  return true;
}

bool SeekRom(RomImage& rom, std::uint32_t romOffset) {
  return rom.file && rom.file->Seek(rom.HeaderOffset + romOffset);
}

bool ReadRom(RomImage& rom, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  return rom.file && rom.file->Read(buffer, count, got);
}

const RomBlockCache::Block* RomBlockCache::Find(std::uint32_t start) const {
  for (const Block& block : blocks_) {
    if (block.loaded && block.start == start) return &block;
  }
  return nullptr;
}

RomBlockCache::Block& RomBlockCache::Replace(std::uint32_t start) {
  Block& block = blocks_[next_];
  next_ = (next_ + 1) % blocks_.size();
  block.start = start;
  block.loaded = false;
  return block;
}

namespace {

enum class RomRead { Ok, SeekFailed, ReadFailed };

// Copies bytes from a ROM offset out of the block cache, reading the blocks
// it lacks; fewer than asked for only at the end of the file.
RomRead ReadThroughBlocks(RomImage& rom, std::uint32_t romOffset,
                          std::span<std::uint8_t> out, std::size_t& got) {
  got = 0;
  while (got < out.size()) {
    const std::uint32_t at = romOffset + static_cast<std::uint32_t>(got);
    const std::uint32_t start = at - at % RomBlockCache::BlockSize;
    const RomBlockCache::Block* block = rom.blocks.Find(start);
    if (block == nullptr) {
      RomBlockCache::Block& fresh = rom.blocks.Replace(start);
      fresh.bytes.resize(RomBlockCache::BlockSize);
      std::size_t read = 0;
      if (!SeekRom(rom, start)) return RomRead::SeekFailed;
      if (!ReadRom(rom, fresh.bytes.data(), fresh.bytes.size(), read)) {
        return RomRead::ReadFailed;
      }
      fresh.bytes.resize(read);
      fresh.loaded = true;
      block = &fresh;
    }
    const std::size_t within = at - start;
    if (within >= block->bytes.size()) break;  // the file ends here
    const std::size_t piece =
        std::min(out.size() - got, block->bytes.size() - within);
    std::memcpy(out.data() + got, block->bytes.data() + within, piece);
    got += piece;
  }
  return RomRead::Ok;
}

}  // namespace

bool ReadRecordBytes(RomImage& rom, std::uint32_t romOffset,
                     std::span<std::uint8_t> bytes, const Message& readFailed) {
  std::size_t got = 0;
  const RomRead read = ReadThroughBlocks(rom, romOffset, bytes, got);
  if (read == RomRead::SeekFailed) {
    return false;
  }
  if (read == RomRead::ReadFailed || got != bytes.size()) {
    rom.platform.ShowMessage(readFailed);
    return false;
  }
  return true;
}

}  // namespace zt8
