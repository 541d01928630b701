// What the tool says of a patch given where a ROM is read, and the lines
// of `zt8dump apply`, in UTF-8 (app/phrase.h: each "{}" is one value). A
// line about a patch file is "zt8dump: PATCH: TEXT" (AboutFile); these are
// the texts.
#pragma once

#include "app/phrase.h"

namespace zt8::apply_messages {

// A patch given with no ROM to apply it to: a usage error.
inline constexpr Phrase<"パッチです。元の ROM を --base で指定してください">
    kNeedsBase;
// --base names a patch, not a ROM.
inline constexpr Phrase<"--base にはパッチではなく ROM を指定してください">
    kBaseIsPatch;
// A file to apply that starts as none of the three kinds.
inline constexpr Phrase<
    "パッチではありません (BPS、IPS、UPS のどれでもありません)">
    kNotAPatch;
// The patch's bytes do not make a patch: cut short, a number that does not
// fit, an action past either end.
inline constexpr Phrase<"パッチが壊れています"> kDamaged;
// The patch's own CRC-32 is not right.
inline constexpr Phrase<"パッチの CRC-32 が正しくありません (壊れています)">
    kPatchCrc;
// The base is not the patch's source: the CRC-32 the patch wants, then the
// base's (size and CRC-32 alike are told by the CRC-32).
inline constexpr Phrase<
    "このパッチの元の ROM ではありません (パッチの元: CRC-32 {}、--base: "
    "CRC-32 {})">
    kWrongSource;
// The base is the patch's target: it has the patch already.
inline constexpr Phrase<"--base の ROM にはこのパッチがすでに当たっています">
    kAlreadyApplied;
// The result is not the patch's target: the CRC-32 wanted, the result's.
inline constexpr Phrase<
    "当てた結果がパッチの目的の ROM と一致しません (目的: CRC-32 {}、結果: "
    "CRC-32 {})">
    kWrongTarget;
// The patch would make an image far larger than any this game has.
inline constexpr Phrase<"パッチの結果が大きすぎます"> kTooLarge;
// An IPS patch that seems made for the image with its copier header.
inline constexpr Phrase<
    "注意: この IPS パッチは 512 バイトのコピーヘッダー付きの ROM "
    "に合わせて作られているようです (ヘッダーを除いて当てるとチェックサムが"
    "合わず、ヘッダーを含めて当てると合います)">
    kHeaderedIps;
// apply: OUT is one of the patches.
inline constexpr Phrase<
    "{}: パッチには書き出せません (別のファイルを指定してください)">
    kSameAsPatch;

}  // namespace zt8::apply_messages
