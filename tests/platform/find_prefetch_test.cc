// The directory search with its status queries running ahead on worker threads must return
// what the serial search returns, also when entries change or vanish while it runs.
#include "platform/posix/find_prefetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "temp_folder.h"

namespace {

struct Entry {
  std::string name;
  uint32_t attributes;
  uint64_t creation_time, access_time, write_time, size;
  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << e.name << " " << e.attributes << " " << e.creation_time << " " << e.access_time
             << " " << e.write_time << " " << e.size;
}

Entry entry_of(const FindData& data) {
  return {data.name,        data.attributes, data.creation_time,
          data.access_time, data.write_time, data.size};
}

// Every entry of a search; `step` runs once `before_step` entries are in.
template <typename Step>
std::vector<Entry> search_entries(const std::string& pattern, size_t before_step, Step step) {
  std::vector<Entry> entries;
  FindData data;
  FindSearch* search = find_first(pattern.c_str(), &data);
  if (search == nullptr) return entries;
  bool more = true;
  for (; more; more = find_next(search, &data)) {
    entries.push_back(entry_of(data));
    if (entries.size() == before_step) step();
  }
  EXPECT_EQ(last_error(), ERROR_NO_MORE_FILES);
  find_close(search);
  return entries;
}
std::vector<Entry> search_entries(const std::string& pattern) {
  return search_entries(pattern, 0, [] {});
}

std::string file_name(int i) {
  return "f" + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".dat");
}

class PrefetchTest : public ::testing::Test {
 protected:
  // More names than a window holds, so that the search refills it; every size differs.
  static constexpr int FILES = 1300;
  // The searched folder is a subfolder, so that ".." is the test's own and not the shared
  // temporary folder that other processes change.
  void SetUp() override {
    folder_.make_folder("tree");
    for (int i = 0; i < FILES; ++i)
      folder_.write_file(name(file_name(i)), std::string(i % 97 + 1, 'x'));
    folder_.make_folder(name("sub"));
    for (int i = 0; i < 200; ++i) folder_.write_file(name("sub/s" + std::to_string(i)), "abc");
    folder_.write_file(name(".hidden"), "h");
    symlink("sub", folder_.native(name("link_to_folder")).c_str());
    symlink("missing", folder_.native(name("dangling")).c_str());
    // The first read of a changed folder moves its access time: it happens here, before any
    // search is compared with another.
    serial("*");
    serial("sub\\*");
  }
  void TearDown() override { set_prefetch_enabled(true); }

  static std::string name(const std::string& in_tree) { return "tree/" + in_tree; }
  std::string pattern(const std::string& last) const { return folder_.windows("tree\\" + last); }
  std::string native(const std::string& in_tree) const { return folder_.native(name(in_tree)); }

  std::vector<Entry> serial(const std::string& last) {
    set_prefetch_enabled(false);
    std::vector<Entry> entries = search_entries(pattern(last));
    set_prefetch_enabled(true);
    return entries;
  }

  TempFolder folder_;
};

TEST_F(PrefetchTest, ResultsEqualTheSerialSearch) {
  for (const char* pattern : {"*", "*.txt", "f1*", "*.", "sub\\*"}) {
    std::vector<Entry> expected = serial(pattern);
    ASSERT_FALSE(expected.empty()) << pattern;
    EXPECT_EQ(search_entries(this->pattern(pattern)), expected) << pattern;
  }
}

// A search inside another one, as the recursion opens them, and a search closed half-way.
TEST_F(PrefetchTest, NestedAndAbandonedSearchesStayComplete) {
  std::vector<Entry> outer_expected = serial("*");
  std::vector<Entry> inner_expected = serial("sub\\*");
  std::vector<Entry> inner;
  std::vector<Entry> outer = search_entries(pattern("*"), 5, [&] {
    FindData data;
    FindSearch* abandoned = find_first(pattern("*.dat").c_str(), &data);
    ASSERT_NE(abandoned, nullptr);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(find_next(abandoned, &data));
    find_close(abandoned);
    inner = search_entries(pattern("sub\\*"));
  });
  EXPECT_EQ(outer, outer_expected);
  EXPECT_EQ(inner, inner_expected);
}

// Entries removed or rewritten after the search began: every entry it returns is one of the
// folder's with facts that the entry had (never a blank status for a vanished one), every
// entry left in place comes back, and the order is the folder's.
TEST_F(PrefetchTest, VanishingAndChangingEntriesGiveConsistentResults) {
  std::vector<Entry> before = serial("*");
  std::map<std::string, Entry> original;
  for (const Entry& e : before) original[e.name] = e;
  auto removed = [](int i) { return i % 2 == 1; };
  auto resized = [](int i) { return i % 4 == 0; };
  // Past the dot entries the folder's first piece is read and its statx calls are running.
  std::vector<Entry> during = search_entries(pattern("*"), 3, [&] {
    for (int i = 0; i < FILES; ++i) {
      if (removed(i)) unlink(native(file_name(i)).c_str());
      if (resized(i)) truncate(native(file_name(i)).c_str(), 5000);
    }
  });
  std::vector<Entry> after = serial("*");
  std::map<std::string, Entry> final_state;
  for (const Entry& e : after) final_state[e.name] = e;

  size_t at = 0;  // `during` must be a subsequence of `before`
  for (const Entry& e : during) {
    while (at < before.size() && before[at].name != e.name) ++at;
    ASSERT_LT(at, before.size()) << e.name << " out of order or unknown";
    ++at;
    // A status read while the file is being resized may show its new time with its old size
    // (the kernel updates them one after the other): each fact is the old or the new one.
    const Entry& old_state = original[e.name];
    const Entry& new_state = final_state.count(e.name) ? final_state[e.name] : old_state;
    EXPECT_TRUE(e.attributes == old_state.attributes || e.attributes == new_state.attributes) << e;
    EXPECT_EQ(e.creation_time, old_state.creation_time) << e;
    EXPECT_TRUE(e.size == old_state.size || e.size == new_state.size) << e << " was " << old_state;
    EXPECT_TRUE(e.write_time == old_state.write_time || e.write_time == new_state.write_time)
        << e << " was " << old_state;
  }
  for (const Entry& e : after) {
    bool returned =
        std::any_of(during.begin(), during.end(), [&](const Entry& d) { return d.name == e.name; });
    EXPECT_TRUE(returned) << e.name << " survived but was not returned";
  }
}

}  // namespace
