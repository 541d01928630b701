#include "rom/rom_image.h"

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
  rom.file = std::move(file);
  rom.HeaderOffset = headerOffset;
  rom.strings = FixedStringCache();
  return true;
}

bool SeekRom(RomImage& rom, std::uint32_t romOffset) {
  return rom.file && rom.file->Seek(rom.HeaderOffset + romOffset);
}

bool ReadRom(RomImage& rom, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  return rom.file && rom.file->Read(buffer, count, got);
}

}  // namespace zt8
