/*
 * Accepts an image file by its size and serves reads by ROM offset, adding the copier header's
 * length at each seek. ReadRecord works through a few cached blocks, while Seek and Read move the
 * file position directly. Both share that one position, so a Read must follow its own Seek with no
 * ReadRecord between them.
 */
#include "rom/rom_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

RomError RomImage::Open(std::unique_ptr<File> file) {
  Close();
  // The whole size is compared, so that a file larger than 4 GiB cannot pass
  // for an accepted size by its low 32 bits.
  std::uint64_t size = 0;
  std::uint32_t headerOffset = 0;
  if (!file || !file->Size(size) || !HeaderOffsetForSize(size, headerOffset)) {
    return RomError::WrongSize;  // `file` is closed on the way out
  }
  Attach(std::move(file), headerOffset);
  return RomError::None;
}

void RomImage::Attach(std::unique_ptr<File> file, std::uint32_t headerOffset) {
  Close();
  file_ = std::move(file);
  headerOffset_ = headerOffset;
}

void RomImage::DropCaches() {
  strings_ = FixedStringCache();
  blocks_ = RomBlockCache();
}

void RomImage::Close() {
  DropCaches();
  file_.reset();
  headerOffset_ = 0;
}

bool RomImage::Seek(std::uint32_t romOffset) {
  return file_ && file_->Seek(headerOffset_ + romOffset);
}

bool RomImage::Read(void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  return file_ && file_->Read(buffer, count, got);
}

const RomBlockCache::Block* RomBlockCache::Find(std::uint32_t start) const {
  for (const Block& block : blocks_) {
    // An unused block has start 0, so without the loaded test a lookup of offset 0 would match it.
    if (block.loaded && block.start == start) return &block;
  }
  return nullptr;
}

RomBlockCache::Block& RomBlockCache::Replace(std::uint32_t start) {
  Block& block = blocks_[next_];
  next_ = (next_ + 1) % blocks_.size();
  block.start = start;
  // Stays false until the read succeeds, so a failed seek or read leaves no stale bytes to be
  // found.
  block.loaded = false;
  return block;
}

RomError RomImage::ReadRecord(std::uint32_t romOffset,
                              std::span<std::uint8_t> out,
                              RomError readFailed) {
  std::size_t got = 0;
  while (got < out.size()) {
    const std::uint32_t at = romOffset + static_cast<std::uint32_t>(got);
    // Rounds down to a block: 0x40043 gives start 0x40000 and within 0x43. A record that crosses a
    // block's end takes another turn of the loop.
    const std::uint32_t start = at - at % RomBlockCache::BlockSize;
    const RomBlockCache::Block* block = blocks_.Find(start);
    if (block == nullptr) {
      RomBlockCache::Block& fresh = blocks_.Replace(start);
      // A reused block may have been cut short at the file's end, so it gets its full size back
      // first.
      fresh.bytes.resize(RomBlockCache::BlockSize);
      std::size_t read = 0;
      if (!Seek(start)) return RomError::PositioningFailed;
      if (!Read(fresh.bytes.data(), fresh.bytes.size(), read)) {
        return readFailed;
      }
      fresh.bytes.resize(read);
      fresh.loaded = true;
      block = &fresh;
    }
    const std::size_t within = at - start;
    // Also catches an empty block, so the piece copied below is at least one byte and the loop
    // moves on.
    if (within >= block->bytes.size()) {
      return readFailed;  // the file ends inside the record
    }
    const std::size_t piece =
        std::min(out.size() - got, block->bytes.size() - within);
    std::memcpy(out.data() + got, block->bytes.data() + within, piece);
    got += piece;
  }
  return RomError::None;
}

}  // namespace zt8
