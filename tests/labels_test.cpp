// The report labels and the compile-time Shift-JIS converter, checked
// against the system's CP932 encoder.
#include "report/labels.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "report/report_format.h"
#include "report/shift_jis.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sjis = labels::Sjis;

// Each Shift-JIS form is `before`, the label, `after`, as iconv encodes it.
template <typename Forms, typename Labels>
void ExpectEachAsIconv(const Forms& forms, const Labels& utf8,
                       std::string_view before = "",
                       std::string_view after = "") {
  ASSERT_EQ(forms.size(), utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    std::string text(before);
    text.append(utf8[i]).append(after);
    EXPECT_EQ(forms[i].view(), test::Cp932(text)) << text;
    EXPECT_EQ(forms[i].c_str()[forms[i].size], '\0');
  }
}

TEST(Labels, ShiftJisFormsAreWhatIconvMakes) {
  ExpectEachAsIconv(sjis::GradeMarks, labels::GradeMarks, "", " ");
  ExpectEachAsIconv(sjis::ResistanceLabels, labels::ResistanceLabels, "", ":");
  ExpectEachAsIconv(sjis::ClassInitials, labels::ClassInitials);
  ExpectEachAsIconv(sjis::CategoryLabels, labels::CategoryLabels, "\n", " ");
  ExpectEachAsIconv(sjis::StatNames, labels::StatNames);
  ExpectEachAsIconv(sjis::ItemTags, labels::ItemTags);
  ExpectEachAsIconv(sjis::ActionLabels, labels::ActionNumbers, "行動番号");
  EXPECT_EQ(sjis::NoClass.view(), test::Cp932(labels::NoClass));
  EXPECT_EQ(sjis::NoStatBonus.view(), test::Cp932(labels::NoStatBonus));
  EXPECT_EQ(sjis::StatBonusFormat.view(), labels::StatBonusFormat);
  EXPECT_EQ(sjis::IndexFormat.view(), labels::IndexFormat);
}

// The resistance labels are the field table's grade keys, in the order of
// MonsterRecord::resistances.
TEST(Labels, ResistanceLabelsFollowTheRecordsResistances) {
  std::size_t grades = 0;
  for (const Field<MonsterRecord>& field : MonsterFields) {
    if (field.kind != FieldKind::Grade) continue;
    MonsterRecord record{};
    record.resistances[grades] = 3;
    EXPECT_EQ(field.get(record), 3u) << field.key;
    EXPECT_EQ(labels::ResistanceLabels[grades], field.key);
    ++grades;
  }
  EXPECT_EQ(grades, ResistanceCount);
}

// Every ASCII character as it is, every half-width katakana as its single
// byte, and double-byte characters from the table, next to each other.
constexpr auto Ascii = ShiftJis(
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12"
    "\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvw"
    "xyz{|}~\x7F");
constexpr auto HalfWidthKatakana =
    ShiftJis("｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ");
constexpr auto Mixed = ShiftJis("A×ｱ装飾品\n－ﾟ%-u");
constexpr auto Empty = ShiftJis("");

TEST(ShiftJisConverter, AgreesWithIconv) {
  EXPECT_EQ(Ascii.size, 127u);
  EXPECT_EQ(Ascii.view(), test::Cp932(Ascii.view()));
  EXPECT_EQ(HalfWidthKatakana.size, 63u);
  EXPECT_EQ(
      HalfWidthKatakana.view(),
      test::Cp932(
          "｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ"));
  EXPECT_EQ(Mixed.view(), test::Cp932("A×ｱ装飾品\n－ﾟ%-u"));
  EXPECT_EQ(Empty.view(), "");
  EXPECT_EQ(Empty.c_str()[0], '\0');
  // One object per text for the whole program.
  EXPECT_EQ(&InShiftJis<"武器">, &InShiftJis<"武器">);
  EXPECT_EQ(InShiftJis<"武器">.view(), test::Cp932("武器"));
}

// A converted format is checked like a literal one, and formats the same.
constexpr auto Attack = ShiftJis("\n攻撃力:%-u, ×%03X");

TEST(ShiftJisConverter, ConvertedFormatsFormat) {
  std::string text;
  AppendFormat(text, Attack, 12u, 0xABu);
  EXPECT_EQ(text, test::Cp932("\n攻撃力:12, ×0AB"));
}

}  // namespace
}  // namespace zt8
