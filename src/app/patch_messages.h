// The lines `zt8dump patch` prints, in UTF-8: each error names the place
// (the file and its row or JSON element), the column and the value; the
// formats take those in that order as printf arguments.
#pragma once

#include <cstdio>
#include <string>

namespace zt8::patch_messages {

// One of these messages with its values filled in, as printf fills them. A
// message without values is used as it stands.
template <typename First, typename... Rest>
std::string Formatted(const char* format, First first, Rest... rest) {
  const int size = std::snprintf(nullptr, 0, format, first, rest...);
  std::string text(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, first, rest...);
  return text;
}

// "{place} {column}: {value} ..."
inline constexpr char kOutOfRange[] = "%s %s: %s は範囲外です (%u～%u)";
inline constexpr char kNotANumber[] = "%s %s: %s は数値ではありません";
inline constexpr char kBadCsvFlag[] = "%s %s: %s は 0 か 1 で指定してください";
inline constexpr char kBadJsonFlag[] =
    "%s %s: %s は false か true で指定してください";
inline constexpr char kUnknownWord[] = "%s %s: %s は指定できない値です";
// The derived column and its stored field were both changed, and disagree.
inline constexpr char kConflict[] = "%s %s: %s は %s の値 %s と合いません";
// A derived-only column was changed: its stored field is to be edited.
inline constexpr char kDerivedOnly[] =
    "%s %s: %s は変更できません (%s を変更してください)";
inline constexpr char kDuplicateIndex[] = "%s index: %s が重複しています";
inline constexpr char kNoIndex[] = "%s: index がありません";
inline constexpr char kNotAnExport[] =
    "%s: MonsterData・ItemData の CSV または JSON ではありません";
inline constexpr char kBadShape[] = "%s %s: 形式が正しくありません";
// Names.
inline constexpr char kNameLength[] =
    "%s name: %s は %u 文字です (元の名前と同じ %u 文字にしてください)";
inline constexpr char kNoCode[] =
    "%s name: %s の「%s」はゲームの文字にありません";
inline constexpr char kTerminatorCode[] =
    "%s name: %s の [AC] は文字列の終わりを表すため使えません";
inline constexpr char kCutName[] =
    "%s name: %s は書き出しで切り詰められた名前のため変更できません";
inline constexpr char kSharedName[] =
    "%s name: %s は同じ nameId %u の名前 %s と異なります";
// The target did not decode to the edits: a fault of the tool, not of the
// edits.
inline constexpr char kInternalError[] =
    "内部エラー: "
    "書き出す内容を読み直した結果が編集と一致しないため、何も書き出しませんでし"
    "た";
// The run.
inline constexpr char kNoChange[] = "変更はありません";
inline constexpr char kChecksumLeft[] =
    "元の ROM "
    "のヘッダーのチェックサムが正しくないため、チェックサムはそのままにしまし"
    "た";
inline constexpr char kWritten[] = "%s を書き出しました";
inline constexpr char kSameAsBase[] =
    "%s: 元の ROM には書き出せません (別のファイルを指定してください)";
inline constexpr char kOutExists[] =
    "%s: すでにあります (上書きするには --force を指定してください)";
inline constexpr char kUnreadable[] = "%s: 読み込めません";
inline constexpr char kTooManyErrors[] =
    "エラーが 100 件を超えたため、以降は省略しました";

}  // namespace zt8::patch_messages
