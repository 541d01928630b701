// Every message's exact bytes, checked against the system's CP932 encoder.
#include "app/messages.h"

#include <gtest/gtest.h>

#include "app/run_sequence.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

// Checks that each message carries the same text and caption twice, once in CP932 and once in
// UTF-8, with the right icon and success flag. The fixed messages are compared from a table that
// must be as long as kAll, so a new message needs a row here. The messages about output files are
// built from a file name and one of two endings, and all of them are errors.
void ExpectExact(const Message& message, std::string_view text,
                 std::string_view caption, MessageIcon icon, bool success) {
  EXPECT_EQ(message.text, test::Cp932(text));
  EXPECT_EQ(message.caption, test::Cp932(caption));
  EXPECT_EQ(message.utf8Text, text);
  EXPECT_EQ(message.utf8Caption, caption);
  EXPECT_EQ(message.icon, icon);
  EXPECT_EQ(message.success, success);
}

TEST(Messages, TextsCaptionsAndIconsAreExact) {
  using namespace messages;
  const struct {
    // A reference, so that the address comparison below sees the message object itself and not a
    // copy.
    const Message& message;
    const char* text;
    const char* caption;
    MessageIcon icon;
  } cases[] = {
      {kDone, "終了しました", "終了", MessageIcon::None},
      {kNoFileChosen, "ファイルを指定してください",
       "ファイルが指定されていません", MessageIcon::Error},
      {kOpenFailed, "ファイルがオープンできません", "ファイルオープンの失敗",
       MessageIcon::Error},
      {kWrongSize, "ZT8(SFC)のファイルではありません", "ファイルサイズの不正",
       MessageIcon::None},
      {kNoSuchFixedString, "指定された固定文字列は存在しない", "エラー",
       MessageIcon::Error},
      {kFixedStringReadFailed, "固定文字列の読み込みに失敗", "エラー",
       MessageIcon::Error},
      {kMonsterReadFailed, "モンスターデータの読み込みに失敗", "エラー",
       MessageIcon::Error},
      {kItemReadFailed, "アイテムデータの読み込みに失敗", "エラー",
       MessageIcon::Error},
      {kOutOfMemory, "メモリが足りません", "エラー", MessageIcon::Error},
      {kInterrupted, "処理を中断しました", "中断", MessageIcon::Error},
  };
  ASSERT_EQ(std::size(cases), kAll.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Only kDone reports success. The icon does not tell: kWrongSize has none either, yet is a
    // failure.
    ExpectExact(c.message, c.text, c.caption, c.icon, &c.message == &kDone);
  }
}

// The messages about each file the run writes, built from its name.
TEST(Messages, FileMessagesAreExact) {
  using namespace messages;
  const struct {
    const char* name;
    const char* notCreated;
    const char* writeFailed;
  } cases[] = {
      {MonsterReportName, "MonsterData.txtが作成できません",
       "MonsterData.txtの書き込みに失敗"},
      {ItemReportName, "ItemData.txtが作成できません",
       "ItemData.txtの書き込みに失敗"},
      {MonsterCsvName, "MonsterData.csvが作成できません",
       "MonsterData.csvの書き込みに失敗"},
      {ItemCsvName, "ItemData.csvが作成できません",
       "ItemData.csvの書き込みに失敗"},
      {MonsterJsonName, "MonsterData.jsonが作成できません",
       "MonsterData.jsonの書き込みに失敗"},
      {ItemJsonName, "ItemData.jsonが作成できません",
       "ItemData.jsonの書き込みに失敗"},
      {HtmlName, "ZT8Data.htmlが作成できません",
       "ZT8Data.htmlの書き込みに失敗"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary FileMessage lives until the call returns, so the message taken from it can be
    // read throughout.
    ExpectExact(FileMessage(c.name, kNotCreated).Get(), c.notCreated, "エラー",
                MessageIcon::Error, false);
    ExpectExact(FileMessage(c.name, kWriteFailed).Get(), c.writeFailed,
                "エラー", MessageIcon::Error, false);
  }
  // The texts belong to the object, not to the name it was built from.
  std::string name = "Other.txt";
  const FileMessage message(name, kNotCreated);
  // Overwrites the name with a longer text, so a message that still pointed into it would no
  // longer read "Other.txt".
  name.assign(64, 'x');
  EXPECT_EQ(message.Get().utf8Text, "Other.txtが作成できません");
}

}  // namespace
}  // namespace zt8
