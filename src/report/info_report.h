// What is known of ROM files (zt8dump info), as JSON for programs and as
// aligned "key: value" lines for people. Both forms give the same facts
// under the same keys, in the same order; the text form names a nested
// value by its path ("header.title") and shows offsets, header bytes and
// checksums in hexadecimal.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/rom_info.h"

namespace zt8 {

// The name of a layout as the reports give it ("4m", "4m-header", "6m");
// none for a refused size.
std::optional<std::string_view> LayoutName(ImageLayout layout);

// The digests as the reports give them: lowercase hexadecimal, the CRC-32
// most significant byte first.
struct DigestTexts {
  std::string crc32, md5, sha1, sha256;
};
DigestTexts DigestHex(const Digests& digests);
// A CRC-32 as the reports and the messages give it: 8 lowercase digits.
std::string Crc32Hex(std::uint32_t crc);

// One object per file; an array of them when `asArray` (several files were
// asked about). Ends with a line feed.
std::string RenderInfoJson(std::span<const RomInfo> infos, bool asArray);

// One block of lines per file, the blocks parted by an empty line; UTF-8.
std::string RenderInfoText(std::span<const RomInfo> infos);

}  // namespace zt8
