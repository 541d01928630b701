// The lines `zt8dump patch` prints, in UTF-8: each error names the place
// (the file and its row or JSON element), the column and the value, in
// that order (app/phrase.h: each "{}" is one value).
#pragma once

#include "app/phrase.h"

namespace zt8::patch_messages {

// "{place} {column}: {value} ..."
inline constexpr Phrase<"{} {}: {} は範囲外です ({}～{})"> kOutOfRange;
inline constexpr Phrase<"{} {}: {} は数値ではありません"> kNotANumber;
inline constexpr Phrase<"{} {}: {} は 0 か 1 で指定してください"> kBadCsvFlag;
inline constexpr Phrase<"{} {}: {} は false か true で指定してください">
    kBadJsonFlag;
inline constexpr Phrase<"{} {}: {} は指定できない値です"> kUnknownWord;
// The derived column and its stored field were both changed, and disagree.
inline constexpr Phrase<"{} {}: {} は {} の値 {} と合いません"> kConflict;
// A derived-only column was changed: its stored field is to be edited.
inline constexpr Phrase<"{} {}: {} は変更できません ({} を変更してください)">
    kDerivedOnly;
// A record given by two rows, in one file or two: the later row's place,
// the index, and the place of the row that first gave it.
inline constexpr Phrase<"{} index: {} が重複しています ({})"> kDuplicateIndex;
inline constexpr Phrase<"{}: index がありません"> kNoIndex;
// A CSV header that names one of the table's columns twice.
inline constexpr Phrase<"{} {}: 列名が重複しています"> kDuplicateColumn;
// A JSON object that gives one key twice: the object's place and the key.
inline constexpr Phrase<"{} {}: キーが重複しています"> kDuplicateKey;
// JSON arrays and objects nested deeper than the reader takes: the place
// and the deepest nesting taken.
inline constexpr Phrase<"{}: 入れ子が深すぎます ({} 段まで)"> kTooDeep;
inline constexpr Phrase<
    "{}: MonsterData・ItemData の CSV または JSON ではありません">
    kNotAnExport;
inline constexpr Phrase<"{} {}: 形式が正しくありません"> kBadShape;
// Names.
inline constexpr Phrase<
    "{} name: {} は {} 文字です (元の名前と同じ {} 文字にしてください)">
    kNameLength;
inline constexpr Phrase<"{} name: {} の「{}」はゲームの文字にありません">
    kNoCode;
inline constexpr Phrase<
    "{} name: {} の [AC] は文字列の終わりを表すため使えません">
    kTerminatorCode;
inline constexpr Phrase<
    "{} name: {} は書き出しで切り詰められた名前のため変更できません">
    kCutName;
inline constexpr Phrase<"{} name: {} は同じ nameId {} の名前 {} と異なります">
    kSharedName;
// The target did not decode to the edits: a fault of the tool, not of the
// edits.
inline constexpr Phrase<
    "内部エラー: "
    "書き出す内容を読み直した結果が編集と一致しないため、何も書き出しませんでし"
    "た">
    kInternalError;
// The run.
inline constexpr Phrase<"変更はありません"> kNoChange;
inline constexpr Phrase<
    "元の ROM "
    "のヘッダーのチェックサムが正しくないため、チェックサムはそのままにしまし"
    "た">
    kChecksumLeft;
inline constexpr Phrase<"{} を書き出しました"> kWritten;
inline constexpr Phrase<
    "{}: 元の ROM には書き出せません (別のファイルを指定してください)">
    kSameAsBase;
inline constexpr Phrase<
    "{}: 編集したファイルには書き出せません (別のファイルを指定してください)">
    kSameAsEdits;
inline constexpr Phrase<
    "{}: すでにあります (上書きするには --force を指定してください)">
    kOutExists;
inline constexpr Phrase<"{}: 読み込めません"> kUnreadable;
inline constexpr Phrase<"エラーが 100 件を超えたため、以降は省略しました">
    kTooManyErrors;

}  // namespace zt8::patch_messages
