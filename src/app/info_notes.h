// The sentences `zt8dump info` tells the user about a file, in UTF-8, and
// why it could not read one. Each is written here once.
#pragma once

#include <string_view>

namespace zt8::info_notes {

// The size is none of those the dump accepts.
inline constexpr std::string_view kSizeRefused =
    "このファイルサイズではダンプできません。ダンプできるのは 4 MiB、4 MiB "
    "と 512 バイト、6 MiB のイメージです。";

// No place holds a plausible cartridge header.
inline constexpr std::string_view kNoHeader =
    "内部ヘッダーが見つかりません。SFC の ROM イメージではないか、破損して"
    "いる可能性があります。";

// The header's checksum is not the computed one: a warning only, as edited
// images often keep the old checksum.
inline constexpr std::string_view kChecksumMismatch =
    "警告: 内部ヘッダーのチェックサムが計算値と一致しません。改造または破損"
    "の可能性があります。";

// A copier header stands in front of the image.
inline constexpr std::string_view kCopierHeader =
    "512 バイトのコピーヘッダーが付いています。ROM のハッシュ (romHashes) "
    "はこれを除いて計算しています。";

// The file was opened but could not be read to its end.
inline constexpr std::string_view kReadFailed =
    "ファイルの読み込みに失敗しました";

}  // namespace zt8::info_notes
