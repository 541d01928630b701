// Every message the tool can show, with its caption and icon. The texts are
// written once, in UTF-8; their Shift-JIS (code page 932) forms are made
// from them when the program is compiled (report/shift_jis.h), so a message
// carries both and showing it needs no conversion.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "io/message.h"
#include "report/shift_jis.h"

namespace zt8::messages {

// A message of a text and a caption, in both encodings.
template <Utf8Literal Text, Utf8Literal Caption>
consteval Message Make(MessageIcon icon, bool success = false) {
  return {InShiftJis<Text>.view(),
          InShiftJis<Caption>.view(),
          Text.view(),
          Caption.view(),
          icon,
          success};
}

// The run finished: every chosen file was written.
inline constexpr Message kDone =
    Make<"終了しました", "終了">(MessageIcon::None, true);

// The file choice was cancelled or failed.
inline constexpr Message kNoFileChosen =
    Make<"ファイルを指定してください", "ファイルが指定されていません">(
        MessageIcon::Error);

// The ROM file is missing, not writable or in use.
inline constexpr Message kOpenFailed =
    Make<"ファイルがオープンできません", "ファイルオープンの失敗">(
        MessageIcon::Error);

// The ROM file has none of the accepted sizes.
inline constexpr Message kWrongSize =
    Make<"ZT8(SFC)のファイルではありません", "ファイルサイズの不正">(
        MessageIcon::None);

// A record names a fixed string beyond the last one.
inline constexpr Message kNoSuchFixedString =
    Make<"指定された固定文字列は存在しない", "エラー">(MessageIcon::Error);

// The fixed-string table could not be read, or ends before the string.
inline constexpr Message kFixedStringReadFailed =
    Make<"固定文字列の読み込みに失敗", "エラー">(MessageIcon::Error);

// A monster record could not be read.
inline constexpr Message kMonsterReadFailed =
    Make<"モンスターデータの読み込みに失敗", "エラー">(MessageIcon::Error);

// An item record could not be read.
inline constexpr Message kItemReadFailed =
    Make<"アイテムデータの読み込みに失敗", "エラー">(MessageIcon::Error);

// Memory ran out: the run stopped, leaving each file old or whole.
inline constexpr Message kOutOfMemory =
    Make<"メモリが足りません", "エラー">(MessageIcon::Error);

// A signal (an interrupt from the terminal, a request to end) stopped the
// run: the files being written were abandoned, the older ones stay.
inline constexpr Message kInterrupted =
    Make<"処理を中断しました", "中断">(MessageIcon::Error);

// The messages shown as they are.
inline constexpr std::array kAll{
    &kDone,
    &kNoFileChosen,
    &kOpenFailed,
    &kWrongSize,
    &kNoSuchFixedString,
    &kFixedStringReadFailed,
    &kMonsterReadFailed,
    &kItemReadFailed,
    &kOutOfMemory,
    &kInterrupted,
};

// The messages about one output file, whose texts start with the file's
// name (FileMessage): the file could not be created (nor moved into place),
// or writing it failed. These hold what follows the name.
inline constexpr Message kNotCreated =
    Make<"が作成できません", "エラー">(MessageIcon::Error);
inline constexpr Message kWriteFailed =
    Make<"の書き込みに失敗", "エラー">(MessageIcon::Error);

// A message about one output file: its name, then the text of `kind`
// (kNotCreated or kWriteFailed), with the caption and icon of `kind`. The
// names are ASCII, the same bytes in both encodings. It owns its texts: the
// Message it gives refers to them, and is good while this object lives.
class FileMessage {
 public:
  FileMessage(std::string_view fileName, const Message& kind)
      : text_(std::string(fileName).append(kind.text)),
        utf8Text_(std::string(fileName).append(kind.utf8Text)),
        kind_(kind) {}

  Message Get() const {
    return {text_,      kind_.caption, utf8Text_, kind_.utf8Caption,
            kind_.icon, kind_.success};
  }

 private:
  std::string text_;
  std::string utf8Text_;
  Message kind_;  // views of texts of the whole program
};

}  // namespace zt8::messages
