#include "report/info_report.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "report/json_writer.h"
#include "report/text_builder.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

// Two digits per byte in array order, the high half first, so leading zeros stay: the bytes 0x0A
// and 0xF3 give 0af3.
template <std::size_t N>
std::string HexOf(const std::array<std::uint8_t, N>& bytes) {
  constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * N);
  for (const std::uint8_t byte : bytes) {
    text += Digits[byte >> 4];
    text += Digits[byte & 15];
  }
  return text;
}

}  // namespace

// Takes the bytes out by shifts of 24, 16, 8 and 0, which makes the result independent of the
// machine's byte order. 0x00A1B2C3 gives 00a1b2c3.
std::string Crc32Hex(std::uint32_t crc) {
  std::array<std::uint8_t, 4> bytes{};
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  }
  return HexOf(bytes);
}

namespace {

// How the text form shows a number; JSON gives every number in decimal.
enum class Shown { Decimal, Hex2, Hex4, Hex6 };

std::string_view MappingName(Mapping mapping) {
  switch (mapping) {
    case Mapping::LoRom:
      return "LoROM";
    case Mapping::HiRom:
      return "HiROM";
    case Mapping::ExHiRom:
      return "ExHiROM";
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so
  // compilers can warn when a new mapping is not handled.
  return "";
}

// The facts of one file, in their order, given to `out` (the JSON or the
// text form): the one place that names the keys.
template <typename Out>
void DescribeDigests(Out& out, std::string_view key, const Digests& d) {
  out.Begin(key);
  // Kept in a local because the String calls below take views into these strings.
  const DigestTexts texts = DigestHex(d);
  out.String("crc32", texts.crc32);
  out.String("md5", texts.md5);
  out.String("sha1", texts.sha1);
  out.String("sha256", texts.sha256);
  out.End();
}

template <typename Out>
void DescribeHeader(Out& out, const CartridgeHeader& h) {
  out.Begin("header");
  // The last argument matters to the text form only, where it sets the least number of digits.
  out.Number("offset", h.offset, Shown::Hex6);
  out.String("mapping", MappingName(h.mapping));
  out.String("title", h.title);
  out.Number("mapMode", h.mapMode, Shown::Hex2);
  out.Number("romType", h.romType, Shown::Hex2);
  out.Number("romSize", h.romSize, Shown::Hex2);
  out.Number("sramSize", h.sramSize, Shown::Hex2);
  out.Number("region", h.region, Shown::Hex2);
  out.Number("maker", h.maker, Shown::Hex2);
  out.Number("version", h.version, Shown::Hex2);
  out.Number("checksum", h.checksum, Shown::Hex4);
  out.Number("complement", h.complement, Shown::Hex4);
  out.Number("computedChecksum", h.computedChecksum, Shown::Hex4);
  out.Bool("checksumValid", h.checksumValid);
  out.End();
}

template <typename Out>
void DescribePatch(Out& out, const PatchFacts& patch) {
  out.Begin("patch");
  out.String("format", patch.format);
  out.Number("size", patch.size, Shown::Decimal);
  out.Bool("damaged", patch.damaged);
  if (patch.format == "ips") {
    out.Number("records", patch.records, Shown::Decimal);
    out.Bool("truncates", patch.truncates);
  } else {
    out.Number("sourceSize", patch.sourceSize, Shown::Decimal);
    out.Number("targetSize", patch.targetSize, Shown::Decimal);
    out.String("sourceCrc32", Crc32Hex(patch.sourceCrc32));
    out.String("targetCrc32", Crc32Hex(patch.targetCrc32));
    out.Bool("patchCrc32Valid", patch.patchCrc32Valid);
    if (patch.format == "bps") out.String("metadata", patch.metadata);
  }
  out.End();
}

template <typename Out>
void Describe(Out& out, const RomInfo& info) {
  out.String("file", info.file);
  if (info.patch) DescribePatch(out, *info.patch);
  if (info.applies) out.Bool("applies", *info.applies);
  if (!info.imageKnown) return;
  out.Number("size", info.size, Shown::Decimal);
  out.Bool("accepted", info.accepted);
  if (const auto layout = LayoutName(info.layout)) {
    out.String("layout", *layout);
  } else {
    out.Null("layout");
  }
  out.Bool("copierHeader", info.copierHeader);
  DescribeDigests(out, "fileHashes", info.fileDigests);
  DescribeDigests(out, "romHashes", info.romDigests);
  if (info.header) {
    DescribeHeader(out, *info.header);
  } else {
    out.Null("header");
  }
  out.Number("computedChecksum", info.computedChecksum, Shown::Hex4);
  out.Begin("dump");
  out.Bool("ok", info.dump.ok);
  if (!info.dump.ok) {
    out.String("caption", info.dump.caption);
    out.String("text", info.dump.text);
  }
  out.End();
  out.Begin("strings");
  out.Number("count", info.strings.count, Shown::Decimal);
  if (info.strings.end) {
    out.Number("end", *info.strings.end, Shown::Hex6);
  } else {
    out.Null("end");
  }
  out.End();
  out.List("notes", info.notes);
}

class JsonOut {
 public:
  explicit JsonOut(JsonWriter& writer) : writer_(writer) {}
  void Begin(std::string_view key) {
    writer_.Key(key);
    writer_.BeginObject();
  }
  void End() { writer_.EndObject(); }
  // A file name may be in another encoding than UTF-8; JSON text is UTF-8.
  void String(std::string_view key, std::string_view text) {
    writer_.Key(key);
    writer_.String(ValidUtf8(text));
  }
  void Number(std::string_view key, std::uint64_t value, Shown) {
    writer_.Key(key);
    writer_.Number(value);
  }
  void Bool(std::string_view key, bool value) {
    writer_.Key(key);
    writer_.Bool(value);
  }
  void Null(std::string_view key) {
    writer_.Key(key);
    writer_.Null();
  }
  void List(std::string_view key, const std::vector<std::string_view>& items) {
    writer_.Key(key);
    writer_.BeginArray();
    for (const std::string_view item : items) writer_.String(item);
    writer_.EndArray();
  }

 private:
  JsonWriter& writer_;
};

// Collects the lines of one file: the key's path and the value's text.
class TextOut {
 public:
  struct Line {
    std::string key;
    std::string value;
  };

  // prefix_ is empty or ends with a dot, so a key can be added to it directly: after Begin of
  // header, the key title becomes header.title.
  void Begin(std::string_view key) {
    prefix_ += key;
    prefix_ += '.';
  }
  // Drops the last name of the path: a.b. loses its dot, the last dot left is at 1, and a.
  // remains. With a single name rfind finds nothing, and npos + 1 is 0, which empties the path. It
  // must follow a Begin, as pop_back needs a character to remove.
  void End() {
    prefix_.pop_back();
    prefix_.erase(prefix_.rfind('.') + 1);
  }
  void String(std::string_view key, std::string_view text) {
    // Copied, because the text may be a view into strings that are gone when the lines are read.
    Add(key, std::string(text));
  }
  void Number(std::string_view key, std::uint64_t value, Shown shown) {
    if (shown == Shown::Decimal) {
      Add(key, std::to_string(value));
      return;
    }
    const int width = shown == Shown::Hex2 ? 2 : shown == Shown::Hex4 ? 4 : 6;
    std::string digits;
    // Runs at least once, so zero still gets a digit. The lowest digit comes out first, hence the
    // insertion at the front. 0x3F as Hex4 gives 3F, is filled up to 003F and shown as 0x003F; a
    // value wider than asked for is not cut.
    do {
      digits.insert(digits.begin(), "0123456789ABCDEF"[value & 15]);
      value >>= 4;
    } while (value != 0);
    if (digits.size() < static_cast<std::size_t>(width)) {
      digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    Add(key, "0x" + digits);
  }
  void Bool(std::string_view key, bool value) {
    Add(key, value ? "true" : "false");
  }
  void Null(std::string_view key) { Add(key, "null"); }
  // Each item on a line of its own, the key on the first; [] for none.
  void List(std::string_view key, const std::vector<std::string_view>& items) {
    if (items.empty()) {
      Add(key, "[]");
      return;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The empty key marks a continuation line, which RenderInfoText writes without a colon.
      lines_.push_back({i == 0 ? prefix_ + std::string(key) : std::string(),
                        std::string(items[i])});
    }
  }

  const std::vector<Line>& lines() const { return lines_; }

 private:
  void Add(std::string_view key, std::string value) {
    lines_.push_back({prefix_ + std::string(key), std::move(value)});
  }

  std::string prefix_;
  std::vector<Line> lines_;
};

}  // namespace

std::optional<std::string_view> LayoutName(ImageLayout layout) {
  switch (layout) {
    case ImageLayout::Plain4MiB:
      return "4m";
    case ImageLayout::Headered4MiB:
      return "4m-header";
    case ImageLayout::Plain6MiB:
      return "6m";
    case ImageLayout::None:
      break;
  }
  return std::nullopt;
}

DigestTexts DigestHex(const Digests& digests) {
  // Has to follow the member order of DigestTexts: all four are strings, so a swap would still
  // compile.
  return {Crc32Hex(digests.crc32), HexOf(digests.md5), HexOf(digests.sha1),
          HexOf(digests.sha256)};
}

std::string RenderInfoJson(std::span<const RomInfo> infos, bool asArray) {
  TextBuilder text(4096 * std::max<std::size_t>(infos.size(), 1));
  JsonWriter writer(text);
  JsonOut out(writer);
  // Without the array, several files would give objects side by side, which is not one JSON value;
  // asArray has to be true for them.
  if (asArray) writer.BeginArray();
  for (const RomInfo& info : infos) {
    writer.BeginObject();
    Describe(out, info);
    writer.EndObject();
  }
  if (asArray) writer.EndArray();
  text.Append('\n');
  return text.Take();
}

std::string RenderInfoText(std::span<const RomInfo> infos) {
  std::string text;
  for (const RomInfo& info : infos) {
    if (!text.empty()) text += '\n';
    // New for each file, so every block has its own column width.
    TextOut out;
    Describe(out, info);
    std::size_t width = 0;
    for (const TextOut::Line& line : out.lines()) {
      width = std::max(width, line.key.size());
    }
    for (const TextOut::Line& line : out.lines()) {
      // "key:" and the spaces that bring every value to one column.
      text += line.key;
      text += line.key.empty() ? ' ' : ':';
      // Values start at width + 2. With a width of 10, the key size takes 4 characters, a colon
      // and 7 spaces; an empty key takes one space and 11 more, 12 in both cases. width is the
      // longest key's size, so the subtraction cannot go below zero.
      text.append(width - line.key.size() + 1, ' ');
      text += line.value;
      text += '\n';
    }
  }
  return text;
}

}  // namespace zt8
