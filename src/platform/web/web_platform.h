// The browser front end's platform: everything in memory. The ROM is the
// bytes the page read from the dropped file; the files a run writes are
// collected by name; the last message is kept for the page to show.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zt8 {

class WebPlatform final : public Platform {
 public:
  // The path the ROM is opened by; the page never sees it.
  static constexpr char RomPath[] = "rom";

  // `rom` must stay alive and unchanged while the platform is used.
  explicit WebPlatform(std::span<const std::uint8_t> rom) : rom_(rom) {}

  // The ROM is already chosen: the page gave it.
  bool ChooseRomFile(std::string& path) override;
  // Keeps the message for the page.
  void ShowMessage(const Message& message) override;
  // The page has no command line; nothing calls this.
  void ShowUsage(std::string_view text, bool error) override;
  // A read-only view of the dropped bytes, under RomPath only.
  std::unique_ptr<File> OpenExclusive(const std::string& path) override;
  // A new, empty file in memory, replacing any of that name.
  std::unique_ptr<File> CreateAlways(const std::string& path) override;
  // A new, empty file in memory under a name no finished file has.
  std::unique_ptr<File> CreateTemporary(const std::string& path,
                                        std::string& temporaryPath) override;
  // Renames the file in memory.
  bool Replace(const std::string& temporaryPath,
               const std::string& path) override;
  void Remove(const std::string& temporaryPath) override;
  // Only the current folder (""), where every file goes.
  bool IsWritableFolder(const std::string& path) override;

  // The files written, by name, temporary ones already moved into place.
  const std::map<std::string, std::shared_ptr<std::string>>& files() const {
    return files_;
  }
  const std::string& caption() const { return caption_; }
  const std::string& text() const { return text_; }
  bool succeeded() const { return succeeded_; }

 private:
  std::span<const std::uint8_t> rom_;
  std::map<std::string, std::shared_ptr<std::string>> files_;
  int temporaries_ = 0;
  std::string caption_;
  std::string text_;
  bool succeeded_ = false;
};

}  // namespace zt8
