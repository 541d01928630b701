// The browser front end's platform: everything in memory. The ROM is the
// bytes the page read from the dropped file; the reports are collected by
// name; a message is kept for the page to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/platform.h"

namespace zt8 {

class WebPlatform final : public Platform {
 public:
  // The name the ROM is opened by; the page never sees it.
  static constexpr char RomName[] = "rom";

  // `rom` must stay alive and unchanged while the platform is used.
  explicit WebPlatform(std::span<const std::uint8_t> rom) : rom_(rom) {}

  // The ROM is already chosen: the page gave it.
  bool ChooseRomFile(std::string& path) override;
  // Keeps the last message shown.
  void ShowMessage(const Message& message) override;
  // A read-only view of the dropped bytes, under RomName only.
  std::unique_ptr<File> OpenExclusive(const std::string& path) override;
  // A new, empty file in memory, replacing any of that name.
  std::unique_ptr<File> CreateAlways(const std::string& path) override;

  // The files created, by the name they were created under (no folder).
  const std::map<std::string, std::shared_ptr<std::string>>& files() const {
    return files_;
  }
  const std::string& caption() const { return caption_; }
  const std::string& text() const { return text_; }
  bool succeeded() const { return succeeded_; }

 private:
  std::span<const std::uint8_t> rom_;
  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::string caption_;
  std::string text_;
  bool succeeded_ = false;
};

}  // namespace zt8
