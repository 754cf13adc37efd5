// Wide name cells show only names, but what reads the rest of a row still sees all of it.
#include "harness.h"

namespace e2e {
namespace {

const std::vector<Node> DATED = {
    file_node("old.txt", "", {.mtime = utc("2001-02-03 04:05:06")}),
    file_node("new.txt", "", {.mtime = utc("2020-02-03 04:05:06")}),
};

void shows_new_only(const RunResult& r, Fixture&) {
  EXPECT_NE(r.out.find("new.txt"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("old.txt"), std::string::npos) << r.out;
}

const E2ECase WIDE_ROW_CASES[] = {
    {.name = "wide-line-filter-reads-the-dates",
     .tree = DATED,
     .args = {"/W", "/=:!*2001*", "*.txt"},
     .check = shows_new_only},
    {.name = "wide-sort-by-date-without-dates-shown",
     .tree = DATED,
     .args = {"/W", "/O:D", "*.txt"},
     .out = has_line("old\\.txt +new\\.txt *")},
};
INSTANTIATE_TEST_SUITE_P(WideRows, E2ETable, ::testing::ValuesIn(WIDE_ROW_CASES), case_name);

}  // namespace
}  // namespace e2e
