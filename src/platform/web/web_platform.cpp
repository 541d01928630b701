/*
 * Runs the program's file and message requests against memory. Opening the ROM path gives a
 * read-only file over the caller's bytes, and each created file writes into a string shared with
 * the platform's map, so its contents outlive the file object. A temporary file is an ordinary map
 * entry that Replace moves to its final name or Remove drops. A message or usage text overwrites
 * the one before it.
 */
#include "web_platform.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace zt8 {
namespace {

// The dropped ROM bytes. Nothing can write them.
class RomFile final : public File {
 public:
  explicit RomFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool Seek(std::uint32_t position) override {
    // Stopping at the end keeps position_ within the bytes, so the subtraction in Read cannot wrap
    // around.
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
    // May lie past the end: Read pulls it back to the end, while Write fills the gap.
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
      // The added bytes are zero: with 4 bytes held, a seek to 10 and a write of 2 give 12 bytes,
      // of which 4 to 9 are zero.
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
  path = RomPath;
  return true;
}

void WebPlatform::ShowMessage(const Message& message) {
  caption_ = message.utf8Caption;
  text_ = message.utf8Text;
  succeeded_ = message.success;
}

void WebPlatform::ShowUsage(std::string_view text, bool error) {
  caption_ = error ? "usage" : "";
  text_ = text;
  succeeded_ = false;
}

std::unique_ptr<File> WebPlatform::OpenExclusive(const std::string& path) {
  if (path != RomPath) {
    return nullptr;
  }
  return std::make_unique<RomFile>(rom_);
}

std::unique_ptr<File> WebPlatform::CreateAlways(const std::string& path) {
  auto bytes = std::make_shared<std::string>();
  // A file still open under this name keeps its old string, but what it writes no longer shows in
  // files_.
  files_[path] = bytes;
  return std::make_unique<MemoryOutputFile>(bytes);
}

std::unique_ptr<File> WebPlatform::CreateTemporary(const std::string& path,
                                                   std::string& temporaryPath) {
  // No file the run writes has a name ending like this.
  temporaryPath = path + ".tmp" + std::to_string(++temporaries_);
  return CreateAlways(temporaryPath);
}

bool WebPlatform::Replace(const std::string& temporaryPath,
                          const std::string& path) {
  const auto found = files_.find(temporaryPath);
  if (found == files_.end()) {
    return false;
  }
  // Take the pointer out before the erase destroys its entry. Only the name changes, so a file
  // still open goes on writing to the same string.
  std::shared_ptr<std::string> bytes = std::move(found->second);
  files_.erase(found);
  files_[path] = std::move(bytes);
  return true;
}

void WebPlatform::Remove(const std::string& temporaryPath) {
  files_.erase(temporaryPath);
}

bool WebPlatform::IsWritableFolder(const std::string& path) {
  return path.empty();
}

}  // namespace zt8
