#include "platform/web/web_platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zt8 {
namespace {

// The file name without any folder in front of it: the page offers files by
// name, as the desktop tools write them into one folder.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dropped ROM bytes. Nothing can write them.
class RomFile final : public File {
 public:
  explicit RomFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool Seek(std::uint32_t position) override {
    position_ = std::min<std::size_t>(position, bytes_.size());
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = std::min(count, bytes_.size() - position_);
    if (got != 0) {
      std::memcpy(buffer, bytes_.data() + position_, got);
    }
    position_ += got;
    return true;
  }
  bool Write(const void*, std::size_t) override { return false; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// A created file: writes land in a string the platform keeps after the file
// is closed.
class MemoryOutputFile final : public File {
 public:
  explicit MemoryOutputFile(std::shared_ptr<std::string> bytes)
      : bytes_(std::move(bytes)) {}

  bool Size(std::uint64_t& size) override {
    size = bytes_->size();
    return true;
  }
  bool Seek(std::uint32_t position) override {
    position_ = position;
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    const std::size_t start = std::min(position_, bytes_->size());
    got = std::min(count, bytes_->size() - start);
    if (got != 0) {
      std::memcpy(buffer, bytes_->data() + start, got);
    }
    position_ = start + got;
    return true;
  }
  bool Write(const void* data, std::size_t count) override {
    if (bytes_->size() < position_ + count) {
      bytes_->resize(position_ + count);
    }
    if (count != 0) {
      std::memcpy(bytes_->data() + position_, data, count);
    }
    position_ += count;
    return true;
  }

 private:
  std::shared_ptr<std::string> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

bool WebPlatform::ChooseRomFile(std::string& path) {
  path = RomName;
  return true;
}

void WebPlatform::ShowMessage(const Message& message) {
  caption_ = message.utf8Caption;
  text_ = message.utf8Text;
  succeeded_ = message.success;
}

std::unique_ptr<File> WebPlatform::OpenExclusive(const std::string& path) {
  if (path != RomName) {
    return nullptr;
  }
  return std::make_unique<RomFile>(rom_);
}

std::unique_ptr<File> WebPlatform::CreateAlways(const std::string& path) {
  auto bytes = std::make_shared<std::string>();
  files_[BaseName(path)] = bytes;
  return std::make_unique<MemoryOutputFile>(bytes);
}

}  // namespace zt8
