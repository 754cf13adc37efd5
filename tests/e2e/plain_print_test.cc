// A large sorted listing into a pipe is written by several threads, which copy batches of rows
// into buffers while one writes them in order: its output, its end at a line limit and its end
// when the reader goes away are those of the listing written row by row on one processor.
#include <string>
#include <vector>

#include "harness.h"
#include "one_processor.h"

namespace e2e {
namespace {

// The listing without the free-space lines, which follow the disk between two runs.
std::string without_free_space(const std::string& text) {
  std::string kept;
  for (const std::string& line : lines(text))
    if (line.find("bytes free") == std::string::npos) kept += line + "\n";
  return kept;
}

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

// The rows go out in batches of 1,024; the limits fall just before, at and after a batch's end,
// and inside a batch of long names both among the lines its buffer holds and after them.
TEST_F(PlainPrint, ListingsAndLineLimitsEqualTheSerialListing) {
  E2E_CHECK_FIXTURE(fx_);
  RunResult full = on_one_processor([&] { return fx_.run({}); });
  ASSERT_EQ(full.status, 0) << full;
  std::vector<std::string> all = lines(full.out);
  size_t first_row = 0;
  while (first_row < all.size() && all[first_row].find("<DIR>") == std::string::npos) ++first_row;
  ASSERT_LT(first_row, all.size()) << full;
  std::vector<std::vector<std::string>> runs = {{}, {"/O:-S"}, {"/>20000"}};
  for (size_t at : {5u, 1023u, 1024u, 1025u, 6144u + 500u, 6144u + 1000u})
    runs.push_back({"/>" + std::to_string(first_row + at)});
  for (const std::vector<std::string>& args : runs) {
    RunResult together = fx_.run(args);
    RunResult serial = on_one_processor([&] { return fx_.run(args); });
    ASSERT_EQ(together.status, 0) << together;
    ASSERT_EQ(serial.status, 0) << serial;
    EXPECT_GT(lines(together.out).size(), first_row + 4) << together;
    EXPECT_TEXT_EQ(without_free_space(serial.out), without_free_space(together.out));
    EXPECT_EQ(together.err, serial.err);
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
