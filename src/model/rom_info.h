// What is known of one ROM file without decoding its records: its size and
// layout, its digests, its cartridge header and checksum, how far its
// string table reaches, what a dump of it would do, and what the user should
// be told about it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt8 {

// The digests of a run of bytes.
struct Digests {
  std::uint32_t crc32 = 0;
  std::array<std::uint8_t, 16> md5{};
  std::array<std::uint8_t, 20> sha1{};
  std::array<std::uint8_t, 32> sha256{};

  bool operator==(const Digests&) const = default;
};

// The accepted image sizes by their layout; None for any other size.
enum class ImageLayout { None, Plain4MiB, Headered4MiB, Plain6MiB };

// Where a cartridge header stands, and so how the cartridge maps its ROM.
enum class Mapping { LoRom, HiRom, ExHiRom };

// The internal cartridge header: the 32 bytes from the title to the
// checksum, as they stand.
struct CartridgeHeader {
  std::uint32_t offset = 0;  // ROM offset of its first byte
  Mapping mapping = Mapping::HiRom;
  std::string title;  // UTF-8, trailing spaces cut
  std::uint8_t mapMode = 0;
  std::uint8_t romType = 0;
  std::uint8_t romSize = 0;
  std::uint8_t sramSize = 0;
  std::uint8_t region = 0;
  std::uint8_t maker = 0;
  std::uint8_t version = 0;
  std::uint16_t checksum = 0;
  std::uint16_t complement = 0;
  std::uint16_t computedChecksum = 0;
  bool checksumValid = false;
};

// How much of the fixed-string table lies inside the file.
struct StringTableExtent {
  std::uint32_t count = 0;  // strings ended before the file ends, at most 959
  // The ROM offset just past the last string's terminator, when all 959 are
  // there.
  std::optional<std::uint64_t> end;
};

// What a dump of the file would do: succeed, or show this message (UTF-8).
struct DumpOutcome {
  bool ok = true;
  std::string_view caption;
  std::string_view text;
};

// What a patch file says of itself.
struct PatchFacts {
  std::string_view format;  // "bps", "ips" or "ups"
  std::uint64_t size = 0;   // the patch file's
  bool damaged = false;     // its bytes make no whole patch
  // BPS and UPS: the image the patch is made for and the one it makes, and
  // whether the patch's own CRC-32 is right.
  std::uint64_t sourceSize = 0;
  std::uint64_t targetSize = 0;
  std::uint32_t sourceCrc32 = 0;
  std::uint32_t targetCrc32 = 0;
  bool patchCrc32Valid = false;
  std::string metadata;  // BPS, as text
  // IPS: its records, and whether it cuts the image to a size.
  std::uint64_t records = 0;
  bool truncates = false;
};

struct RomInfo {
  std::string file;  // the path as given
  // A patch: what it says of itself; with a base given, whether it applies
  // to it; the rest is the patched image's, known only when it applied.
  std::optional<PatchFacts> patch;
  std::optional<bool> applies;
  bool imageKnown = true;
  std::uint64_t size = 0;
  bool accepted = false;
  ImageLayout layout = ImageLayout::None;
  bool copierHeader = false;
  Digests fileDigests;  // of the whole file
  Digests romDigests;   // of the image without its copier header
  std::optional<CartridgeHeader> header;
  std::uint16_t computedChecksum = 0;
  DumpOutcome dump;
  StringTableExtent strings;
  std::vector<std::string_view> notes;  // plain sentences, UTF-8
};

}  // namespace zt8
