// The builder the exports are written through: every piece arrives whole
// and in order, whether the builder keeps the text or hands it on as its
// room fills, and a sink's refusal is reported at the end of the text.
#include "report/text_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zt8 {
namespace {

// Keeps what it is handed, and refuses the piece numbered `refuse`.
class RecordingSink final : public TextSink {
 public:
  bool Take(const char* data, std::size_t size) override {
    sizes.push_back(size);
    if (static_cast<int>(sizes.size()) - 1 == refuse) return false;
    text.append(data, size);
    return true;
  }
  std::string text;
  std::vector<std::size_t> sizes;
  int refuse = -1;
};

// Pieces of every size from none to well past the room of the sink's
// builder, and one longer than its room and slack together, copied both ways,
// with numbers between them; the oracle is std::string and snprintf.
void Fill(TextBuilder& text, std::string& expected) {
  const std::uint64_t numbers[] = {0,     7,        10,         99,        100,
                                   65535, 16777215, 4294967296, UINT64_MAX};
  std::string source;
  for (std::size_t size = 0; size <= 300; ++size) {
    source.assign(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
      source[i] = static_cast<char>('a' + (size + i) % 26);
    }
    if (size == 150) source.resize(12000, 'L');  // past the slack
    if (size % 2 == 0) {
      text.Append(source);
    } else {
      text.AppendShort(source);
    }
    expected += source;
    const std::uint64_t number = numbers[size % std::size(numbers)];
    text.Number(number);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llu",
                  static_cast<unsigned long long>(number));
    expected += digits;
    text.Append(',');
    expected += ',';
  }
}

TEST(TextBuilderTest, EveryPieceArrivesWholeAndInOrder) {
  std::string expected;
  TextBuilder kept(16);
  Fill(kept, expected);
  EXPECT_EQ(kept.size(), expected.size());
  EXPECT_EQ(kept.Take(), expected);

  RecordingSink sink;
  TextBuilder handed(128, sink);
  std::string again;
  Fill(handed, again);
  ASSERT_TRUE(handed.Finish());
  EXPECT_EQ(sink.text, expected);
  // It was handed on as the room filled, not all at the end, in whole
  // rooms, whatever the sizes of the pieces.
  ASSERT_GT(sink.sizes.size(), 2u);
  EXPECT_LT(sink.sizes.back(), expected.size() / 2);
  for (std::size_t i = 0; i + 1 < sink.sizes.size(); ++i) {
    EXPECT_EQ(sink.sizes[i] % 128, 0u) << "piece " << i;
  }
}

TEST(TextBuilderTest, RefusedTextIsReportedAtItsEndAndTheNextStartsAfresh) {
  RecordingSink sink;
  sink.refuse = 1;  // the second piece handed on
  TextBuilder text(64, sink);
  std::string expected;
  Fill(text, expected);
  EXPECT_FALSE(text.Finish());
  // Nothing is handed on after the refusal.
  EXPECT_EQ(sink.sizes.size(), 2u);

  sink.text.clear();
  text.Append("next file");
  EXPECT_TRUE(text.Finish());
  EXPECT_EQ(sink.text, "next file");
  EXPECT_TRUE(text.Finish());  // an empty text, nothing handed on
  EXPECT_EQ(sink.sizes.size(), 3u);
}

}  // namespace
}  // namespace zt8
