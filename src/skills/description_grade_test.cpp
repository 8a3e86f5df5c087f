/*
 * A table test of grade_description that puts each threshold at its edge and checks trimming
 * before counting, case folding, and signal texts found inside longer words.
 */
#include "skills/description_grade.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(GradeDescription, Table) {
  // Signals match as substrings. "because users" holds "use " and "Whenever" holds "when", so both
  // can grade good once they reach 60 bytes.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Formats code.", "bad"},
      {"Keeps the changelog tidy and short", "warn"},
      {"Formats source code in several languages and repairs indentation", "warn"},
      {"Use when the user asks to summarise a meeting transcript into notes.", "good"},
      {"Summarises meeting transcripts because users need short notes daily.", "good"},
      {"Averyveryverylongwordthatgoesonandonforsixtybytesormorereally three words", "bad"},
      {"", "bad"},
      {"   \t  ", "bad"},
      // 24 bytes, five words; 25 bytes, four words.
      {"aaaa bbbb cccc dddd eeee", "bad"},
      {"aaaaa bbbbb ccccc ddddddd", "warn"},
      // 59 and 60 bytes with a signal.
      {"Whenever the build breaks this restores the last good state", "warn"},
      {"Whenever the build breaks, this restores the last good state", "good"},
      {"Runs the formatter over every changed source file in the tree", "good"},
      {"Renders the README.md of a package into a preview window now", "good"},
      {"Splits large diffs into reviewable chunks on main/feature bra", "good"},
      {"TRIGGERED ON DEMAND BY THE RELEASE MANAGER DURING EACH FREEZE", "good"},
      {"   Whenever the build breaks this restores the last good state  ", "warn"},
  };
  // The input is streamed on failure, so a failing row names its own case.
  for (const auto& [in, want] : cases) EXPECT_EQ(grade_description(in), want) << in;
}
}  // namespace
}  // namespace morvane
