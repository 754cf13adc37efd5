// A large sorted listing into a pipe is written in batches of rows, which several threads copy
// into buffers while one writes them in order (on one processor, the one thread does both): its
// rows, its end at a line limit and its end when the reader goes away are those of a listing
// written row by row.
#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "one_processor.h"

namespace e2e {
namespace {

// Enough rows for many batches; a run of long names in the middle, longer than a batch's
// buffer holds, so that the rows that do not fit are written on their own.
class PlainPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 6000; ++i)
      fx_.file("a" + std::to_string(i), Size{static_cast<uint64_t>(i)});
    for (int i = 0; i < 2500; ++i) fx_.file("m" + std::string(240, 'x') + std::to_string(i), "");
    for (int i = 0; i < 1500; ++i) fx_.file("z" + std::to_string(i) + ".txt", "z");
  }
  Fixture fx_;
};

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> all = lines(without_free_space(text));
  std::sort(all.begin(), all.end());
  return all;
}

// The rows of the sorted listing, written in batches by several threads or by one, are those
// that the unsorted listing prints one at a time as it finds them, in the same order either way.
TEST_F(PlainPrint, SortedListingsHoldTheRowsOfTheUnsortedOne) {
  E2E_CHECK_FIXTURE(fx_);
  RunResult direct = fx_.run({"/O:U"});
  ASSERT_EQ(direct.status, 0) << direct;
  for (const char* order : {"/O:N", "/O:-S"}) {
    RunResult together = fx_.run({order});
    RunResult alone = on_one_processor([&] { return fx_.run({order}); });
    ASSERT_EQ(together.status, 0) << together;
    ASSERT_EQ(alone.status, 0) << alone;
    EXPECT_EQ(sorted_lines(together.out), sorted_lines(direct.out)) << order;
    EXPECT_TEXT_EQ(without_free_space(alone.out), without_free_space(together.out));
    EXPECT_EQ(together.err, "");
  }
}

// Under /R:*ANSI each line carries its colour's sequences, as the unsorted listing writes them
// row by row; cut at a line limit, it is the start of the whole coloured listing.
TEST_F(PlainPrint, ColouredListingsCarryTheSequencesOfEachRow) {
  E2E_CHECK_FIXTURE(fx_);
  RunOptions opts;
  opts.env = {{"COLORDIR", "txt:bright green;dir:red"}};
  RunResult direct = fx_.run({"/R:*ANSI", "/O:U"}, opts);
  RunResult together = fx_.run({"/R:*ANSI"}, opts);
  RunResult alone = on_one_processor([&] { return fx_.run({"/R:*ANSI"}, opts); });
  for (const RunResult* r : {&direct, &together, &alone}) ASSERT_EQ(r->status, 0) << *r;
  // A row in a colour of its own: the colour before the row, the default after it.
  size_t z1 = together.out.find(" z1.txt\x1b[37;40m\n");
  ASSERT_NE(z1, std::string::npos) << together;
  EXPECT_EQ(together.out.rfind("\n\x1b[1;32;40m", z1), together.out.rfind('\n', z1)) << together;
  EXPECT_EQ(sorted_lines(together.out), sorted_lines(direct.out));
  EXPECT_TEXT_EQ(without_free_space(alone.out), without_free_space(together.out));
  std::vector<std::string> all = lines(together.out);
  std::string expected;
  for (size_t i = 0; i < 8000; ++i) expected += all[i] + "\n";
  EXPECT_TEXT_EQ(expected, fx_.run({"/R:*ANSI", "/>8000"}, opts).out);
}

// The rows go out in batches of 1,024; the limits fall just before, at and after a batch's end,
// and inside a batch of long names both among the lines its buffer holds and after them. A
// listing cut at n lines is the first n lines of the whole listing.
TEST_F(PlainPrint, ALineLimitKeepsTheFirstLinesOfTheListing) {
  E2E_CHECK_FIXTURE(fx_);
  RunResult full = fx_.run({});
  ASSERT_EQ(full.status, 0) << full;
  std::vector<std::string> all = lines(full.out);
  size_t first_row = 0;
  while (first_row < all.size() && all[first_row].find("<DIR>") == std::string::npos) ++first_row;
  ASSERT_LT(first_row, all.size()) << full;
  for (size_t at : {5u, 1023u, 1024u, 1025u, 6144u + 500u, 6144u + 1000u}) {
    size_t limit = first_row + at;
    std::string expected;
    for (size_t i = 0; i < limit; ++i) expected += all[i] + "\n";
    std::vector<std::string> args = {"/>" + std::to_string(limit)};
    RunResult together = fx_.run(args);
    RunResult alone = on_one_processor([&] { return fx_.run(args); });
    for (const RunResult* r : {&together, &alone}) {
      ASSERT_EQ(r->status, 0) << *r;
      EXPECT_TEXT_EQ(expected, r->out);
    }
  }
}

TEST_F(PlainPrint, AReaderThatGoesAwayEndsTheListingWithStatusThree) {
  E2E_CHECK_FIXTURE(fx_);
  RunOptions opts;
  opts.program = "/bin/sh";
  RunResult r = fx_.run(
      {"-c", "trap '' PIPE; ('" + molquen_binary() + "'; echo status=$? >&2) | head -c 10"}, opts);
  EXPECT_EQ(r.err, "status=3\n") << r;
  EXPECT_EQ(r.out.size(), 10u) << r;
}

}  // namespace
}  // namespace e2e
