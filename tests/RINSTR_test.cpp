// The last occurrence of a text in a window.
#include "output/RINSTR.h"

#include <gtest/gtest.h>

#include "tests/case_name.h"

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
                                           RinstrCase{"", "", 0}, RinstrCase{"XABX", "AB", 2}),
                         [](const ::testing::TestParamInfo<RinstrCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"find", word(info.param.text), "in", word(info.param.window)});
                         });

TEST(RinstrBytes, MatchesBytesFrom128Up) {
  std::string window = std::string("a\x98") + "b\x98" + "c";
  EXPECT_EQ(RINSTR(window, "\x98"), 4);
}

}  // namespace
}  // namespace vuex
