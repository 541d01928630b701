// The browser front end's entry points: the page hands over the dropped ROM
// bytes, the core runs over them in memory, and the page reads back the
// message and the files that the run produced.
//
//   Zt8Run* zt8_run(const uint8_t* rom, size_t size, unsigned flags);
//   int zt8_succeeded(run);            1: the completion message was shown
//   const char* zt8_caption(run);      the last message shown, UTF-8
//   const char* zt8_text(run);
//   int zt8_file_count(run);           the files produced, by name
//   const char* zt8_file_name(run, i);
//   const uint8_t* zt8_file_data(run, i);
//   size_t zt8_file_size(run, i);
//   void zt8_free(run);
//
// flags: ZT8_UTF8 for UTF-8 text reports, and the formats to write
// (ZT8_TEXT, ZT8_CSV, ZT8_JSON, ZT8_HTML; none means the text reports).
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/run_sequence.h"
#include "web_platform.h"

namespace {

enum Flags : unsigned {
  ZT8_UTF8 = 1u << 0,
  ZT8_TEXT = 1u << 1,
  ZT8_CSV = 1u << 2,
  ZT8_JSON = 1u << 3,
  ZT8_HTML = 1u << 4,
};

// The run the flags ask for, over the ROM the page gave.
zt8::RunOptions OptionsFor(unsigned flags) {
  zt8::RunOptions options;
  options.romPath = zt8::WebPlatform::RomPath;
  options.encoding = (flags & ZT8_UTF8) != 0 ? zt8::TextEncoding::Utf8
                                             : zt8::TextEncoding::ShiftJis;
  options.formats.clear();
  const std::pair<unsigned, zt8::Format> formats[] = {
      {ZT8_TEXT, zt8::Format::Text},
      {ZT8_CSV, zt8::Format::Csv},
      {ZT8_JSON, zt8::Format::Json},
      {ZT8_HTML, zt8::Format::Html},
  };
  for (const auto& [flag, format] : formats) {
    if ((flags & flag) != 0) {
      options.formats.push_back(format);
    }
  }
  if (options.formats.empty()) {
    options.formats.push_back(zt8::Format::Text);
  }
  return options;
}

}  // namespace

// What one run left behind, owned by the page until zt8_free.
struct Zt8Run {
  bool succeeded = false;
  std::string caption;
  std::string text;
  std::vector<std::string> names;
  std::vector<std::shared_ptr<std::string>> files;
};

extern "C" {

EMSCRIPTEN_KEEPALIVE Zt8Run* zt8_run(const std::uint8_t* rom, std::size_t size,
                                     unsigned flags) {
  zt8::WebPlatform platform(std::span<const std::uint8_t>(rom, size));
  auto run = std::make_unique<Zt8Run>();
  run->succeeded =
      zt8::RunSequence(platform, OptionsFor(flags)) && platform.succeeded();
  run->caption = platform.caption();
  run->text = platform.text();
  for (const auto& [name, bytes] : platform.files()) {
    run->names.push_back(name);
    run->files.push_back(bytes);
  }
  return run.release();
}

EMSCRIPTEN_KEEPALIVE int zt8_succeeded(const Zt8Run* run) {
  return run->succeeded ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* zt8_caption(const Zt8Run* run) {
  return run->caption.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zt8_text(const Zt8Run* run) {
  return run->text.c_str();
}

EMSCRIPTEN_KEEPALIVE int zt8_file_count(const Zt8Run* run) {
  return static_cast<int>(run->files.size());
}

EMSCRIPTEN_KEEPALIVE const char* zt8_file_name(const Zt8Run* run, int i) {
  return run->names[static_cast<std::size_t>(i)].c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* zt8_file_data(const Zt8Run* run,
                                                       int i) {
  return reinterpret_cast<const std::uint8_t*>(
      run->files[static_cast<std::size_t>(i)]->data());
}

EMSCRIPTEN_KEEPALIVE std::size_t zt8_file_size(const Zt8Run* run, int i) {
  return run->files[static_cast<std::size_t>(i)]->size();
}

EMSCRIPTEN_KEEPALIVE void zt8_free(Zt8Run* run) {
  std::unique_ptr<Zt8Run> owned(run);
}

}  // extern "C"
