// Every message's exact bytes, checked against the system's CP932 encoder.
#include "app/messages.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zt8 {
namespace {

TEST(Messages, TextsCaptionsAndIconsAreExact) {
  using namespace messages;
  const struct {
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
      {kMonsterReportNotCreated, "MonsterData.txtが作成できません", "エラー",
       MessageIcon::Error},
      {kItemReportNotCreated, "ItemData.txtが作成できません", "エラー",
       MessageIcon::Error},
      {kMonsterReportWriteFailed, "MonsterData.txtの書き込みに失敗", "エラー",
       MessageIcon::Error},
      {kItemReportWriteFailed, "ItemData.txtの書き込みに失敗", "エラー",
       MessageIcon::Error},
      {kMonsterCsvNotCreated, "MonsterData.csvが作成できません", "エラー",
       MessageIcon::Error},
      {kMonsterCsvWriteFailed, "MonsterData.csvの書き込みに失敗", "エラー",
       MessageIcon::Error},
      {kItemCsvNotCreated, "ItemData.csvが作成できません", "エラー",
       MessageIcon::Error},
      {kItemCsvWriteFailed, "ItemData.csvの書き込みに失敗", "エラー",
       MessageIcon::Error},
      {kMonsterJsonNotCreated, "MonsterData.jsonが作成できません", "エラー",
       MessageIcon::Error},
      {kMonsterJsonWriteFailed, "MonsterData.jsonの書き込みに失敗", "エラー",
       MessageIcon::Error},
      {kItemJsonNotCreated, "ItemData.jsonが作成できません", "エラー",
       MessageIcon::Error},
      {kItemJsonWriteFailed, "ItemData.jsonの書き込みに失敗", "エラー",
       MessageIcon::Error},
      {kHtmlNotCreated, "ZT8Data.htmlが作成できません", "エラー",
       MessageIcon::Error},
      {kHtmlWriteFailed, "ZT8Data.htmlの書き込みに失敗", "エラー",
       MessageIcon::Error},
  };
  ASSERT_EQ(std::size(cases), kAll.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.message.text, test::Cp932(c.text));
    EXPECT_EQ(c.message.caption, test::Cp932(c.caption));
    EXPECT_EQ(c.message.utf8Text, c.text);
    EXPECT_EQ(c.message.utf8Caption, c.caption);
    EXPECT_EQ(c.message.icon, c.icon);
    EXPECT_EQ(c.message.success, &c.message == &kDone);
  }
}

}  // namespace
}  // namespace zt8
