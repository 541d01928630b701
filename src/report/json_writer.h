// A streaming JSON writer for the exports: values go straight into the
// output text as they are given, laid out as the exports have always been
// (two spaces a level, one member or element a line, "key": value, empty
// lists as [], the text as UTF-8 without escapes beyond JSON's own).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/text_builder.h"

namespace zt8 {

// `text` (UTF-8) in quotes, with JSON's escapes, appended to `out`.
void AppendJsonString(TextBuilder& out, std::string_view text);

class JsonWriter {
 public:
  explicit JsonWriter(TextBuilder& out) : out_(out) {}
  // A writer that starts `depth` levels deep, where a member's value is
  // due: for writing one value (a list) in place within a text that
  // another writer laid out.
  JsonWriter(TextBuilder& out, unsigned depth)
      : out_(out), depth_(depth), afterKey_(true) {}

  void BeginObject() { Begin('{'); }
  void EndObject() { End('}'); }
  void BeginArray() { Begin('['); }
  void EndArray() { End(']'); }
  // The next member's key; its value follows.
  void Key(std::string_view key);
  void Number(std::uint64_t value);
  void Bool(bool value);
  void Null();
  // `text` is UTF-8.
  void String(std::string_view text);
  // Writes what goes before a value that the caller then writes itself
  // (the separator and line break of a list's element) and counts it.
  void Placed() { BeforeValue(); }
  // The levels open.
  unsigned depth() const { return depth_; }

 private:
  static constexpr unsigned MaxDepth = 16;
  void Begin(char bracket);
  void End(char bracket);
  // The separator and line break before an element of a list.
  void BeforeValue();
  void NewLine();

  TextBuilder& out_;
  std::array<std::uint32_t, MaxDepth> counts_{};  // members written, a level
  unsigned depth_ = 0;
  bool afterKey_ = false;
};

}  // namespace zt8
