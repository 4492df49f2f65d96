// The last occurrence of a text in a window.
#include "output/RINSTR.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/case_name.h"

namespace vuex {
namespace {

struct RinstrCase {
  const char* window;
  const char* text;
  long expected;
};

class RinstrTest : public ::testing::TestWithParam<RinstrCase> {};

TEST_P(RinstrTest, GivesOneBasedIndexOfLastOccurrence) {
  const RinstrCase& c = GetParam();
  EXPECT_EQ(RINSTR(c.window, c.text), c.expected) << "window \"" << c.window << "\" text \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, RinstrTest,
                         ::testing::Values(RinstrCase{"ABCABC", "ABC", 4}, RinstrCase{"ABCABC", "C", 6},
                                           RinstrCase{"ABC", "ABC", 1}, RinstrCase{"AAAA", "AA", 3},
                                           RinstrCase{"ABC", "D", 0}, RinstrCase{"AB", "ABC", 0},
                                           RinstrCase{"", "A", 0}, RinstrCase{"ABC", "", 0},
                                           RinstrCase{"", "", 0}, RinstrCase{"XABX", "AB", 2},
                                           RinstrCase{"ABCA", "AB", 1}, RinstrCase{"ABXABYAB", "ABY", 4},
                                           RinstrCase{"AXAXA", "AXA", 3}, RinstrCase{"BAAAA", "B", 1},
                                           RinstrCase{"AAAB", "AAB", 2}),
                         [](const ::testing::TestParamInfo<RinstrCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"find", word(info.param.text), "in", word(info.param.window)});
                         });

TEST(RinstrBytes, MatchesBytesFrom128Up) {
  std::string window = std::string("a\x98") + "b\x98" + "c";
  EXPECT_EQ(RINSTR(window, "\x98"), 4);
}

// Every window of up to 9 letters A and B against every text of up to 3:
// the same answer as the library's search for the last occurrence.
TEST(RinstrBytes, AgreesWithRfindOnEveryShortWindowOfTwoLetters) {
  auto allTexts = [](size_t maxLength) {
    std::vector<std::string> texts{""};
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i].size() < maxLength)
        for (char ch : {'A', 'B'}) texts.push_back(texts[i] + ch);
    return texts;
  };
  for (const std::string& window : allTexts(9))
    for (const std::string& text : allTexts(3)) {
      if (text.empty()) continue;
      size_t index = window.rfind(text);
      long expected = index == std::string::npos ? 0 : static_cast<long>(index) + 1;
      ASSERT_EQ(RINSTR(window, text), expected) << "window \"" << window << "\" text \"" << text << "\"";
    }
}

}  // namespace
}  // namespace vuex
