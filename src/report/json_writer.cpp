#include "report/json_writer.h"

#include <cstring>

namespace zt8 {
namespace {

// True when some byte of `text` is escaped: one pass without a branch a
// byte, which the compiler can make into a few bytes at a time.
bool NeedsEscapes(std::string_view text) {
  unsigned special = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    special |= static_cast<unsigned>((b < 0x20) | (b == '"') | (b == '\\'));
  }
  return special != 0;
}

// A line break and the indent of the deepest level the exports reach.
constexpr std::string_view Break = "\n                                ";

}  // namespace

void JsonWriter::NewLine() { out_.Append(Break.substr(0, 1 + 2 * depth_)); }

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ == 0) return;
  if (counts_[depth_ - 1]++ != 0) out_.Append(',');
  NewLine();
}

void JsonWriter::Begin(char bracket) {
  BeforeValue();
  out_.Append(bracket);
  counts_[depth_++] = 0;  // the exports nest a few levels, far from MaxDepth
}

void JsonWriter::End(char bracket) {
  --depth_;
  if (counts_[depth_] != 0) NewLine();
  out_.Append(bracket);
}

void JsonWriter::Key(std::string_view key) {
  // ,\n<indent>"key": in one piece; keys need no escapes.
  const bool first = counts_[depth_ - 1]++ == 0;
  const std::size_t indent = 2 * depth_;
  const std::size_t size = (first ? 0 : 1) + 1 + indent + 1 + key.size() + 3;
  char* p = out_.Room(size);
  if (!first) *p++ = ',';
  std::memcpy(p, Break.data(), 1 + indent);
  p += 1 + indent;
  *p++ = '"';
  std::memcpy(p, key.data(), key.size());
  p += key.size();
  std::memcpy(p, "\": ", 3);
  out_.Commit(size);
  afterKey_ = true;
}

void JsonWriter::Number(std::uint64_t value) {
  BeforeValue();
  out_.Number(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_.Append(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_.Append("null");
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(out_, text);
}

void AppendJsonString(TextBuilder& out, std::string_view text) {
  out.Append('"');
  if (!NeedsEscapes(text)) {  // the common case
    out.Append(text);
    out.Append('"');
    return;
  }
  std::size_t plain = 0;  // the start of the run not yet written
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.Append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"':
        out.Append("\\\"");
        break;
      case '\\':
        out.Append("\\\\");
        break;
      case '\b':
        out.Append("\\b");
        break;
      case '\f':
        out.Append("\\f");
        break;
      case '\n':
        out.Append("\\n");
        break;
      case '\r':
        out.Append("\\r");
        break;
      case '\t':
        out.Append("\\t");
        break;
      default: {
        const char escape[] = {'\\',
                               'u',
                               '0',
                               '0',
                               "0123456789abcdef"[c >> 4],
                               "0123456789abcdef"[c & 15]};
        out.Append({escape, sizeof escape});
      }
    }
  }
  out.Append(text.substr(plain));
  out.Append('"');
}

}  // namespace zt8
