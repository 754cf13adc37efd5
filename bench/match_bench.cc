// The cost of one match of each matcher, for typical names and for adversarial ones.
#include <benchmark/benchmark.h>

#include <string>

#include "match/pattern_list.h"
#include "match/regex.h"
#include "match/wildcard.h"

namespace {

// It holds no b, so each pattern below that ends in b must fail on it, and only after the matcher
// has ruled out its ways of placing the a's.
const std::string LONG_A(255, 'a');
// Also 255 characters, so the hit and the miss differ only in the last one.
const std::string LONG_A_B = std::string(254, 'a') + "b";

// The matcher is a template argument, so each instance calls one fixed function; DoNotOptimize
// keeps the unused result from being dropped.
template <MatchFn matcher>
void match_one(benchmark::State& state, const char* text, const char* pattern) {
  for (auto _ : state) benchmark::DoNotOptimize(matcher(text, pattern));
}

template <MatchFn matcher>
void match_names(benchmark::State& state, const char* pattern) {
  static const char* const NAMES[] = {
      "README.TXT",  "main.cc",      "molquen.exe",        "Makefile",
      "notes.txt",   "a.out",        "CMakeLists.txt",     "regex_bench.cc",
      "desktop.ini", "IMG_2041.JPG", "build-output.log.1", "thumbs.db",
  };
  // One iteration matches the whole list, so the time reported covers 12 matches; the item rate
  // below is per name.
  for (auto _ : state)
    for (const char* name : NAMES) benchmark::DoNotOptimize(matcher(name, pattern));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(NAMES)));
}

void BM_WildcardTypical(benchmark::State& state) {
  match_names<wildcard_match>(state, "*.txt");
}
void BM_WildcardTypicalTwoStars(benchmark::State& state) {
  match_names<wildcard_match>(state, "*e*.c?");
}
void BM_WildcardLongNameManyStars(benchmark::State& state) {
  match_one<wildcard_match>(state, LONG_A.c_str(), "*a*a*a*a*b");
}
void BM_WildcardLongNameManyStarsHit(benchmark::State& state) {
  match_one<wildcard_match>(state, LONG_A_B.c_str(), "*a*a*a*a*b");
}
void BM_WildcardLongNameTwelveStars(benchmark::State& state) {
  match_one<wildcard_match>(state, LONG_A.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b");
}

void BM_RegexTypicalSuffix(benchmark::State& state) {
  match_names<regex_match>(state, "\\.txt$");
}
void BM_RegexTypicalAnchoredSet(benchmark::State& state) {
  match_names<regex_match>(state, "^[a-m].*\\.c+$");
}
void BM_RegexTypicalCounted(benchmark::State& state) {
  // Only IMG_2041.JPG has four digits in a row; the other names are misses.
  match_names<regex_match>(state, "\\d{4}");
}
void BM_RegexLongNameManyStars(benchmark::State& state) {
  // Adjacent a* runs can share out the same letters in very many ways, which is costly for a
  // matcher that retries each split.
  match_one<regex_match>(state, LONG_A.c_str(), "a*a*a*a*a*a*a*a*a*a*a*a*b");
}
void BM_RegexLongNameNestedAny(benchmark::State& state) {
  match_one<regex_match>(state, LONG_A.c_str(), ".*.*.*.*.*.*.*.*x");
}
void BM_RegexLongNameCountedMiss(benchmark::State& state) {
  // The three counts together accept 3 to 600 letters, so 255 fit in many splits and only the
  // missing b makes the match fail.
  match_one<regex_match>(state, LONG_A.c_str(), "a{1,200}a{1,200}a{1,200}b");
}

}  // namespace

BENCHMARK(BM_WildcardTypical);
BENCHMARK(BM_WildcardTypicalTwoStars);
BENCHMARK(BM_WildcardLongNameManyStars);
BENCHMARK(BM_WildcardLongNameManyStarsHit);
BENCHMARK(BM_WildcardLongNameTwelveStars);
BENCHMARK(BM_RegexTypicalSuffix);
BENCHMARK(BM_RegexTypicalAnchoredSet);
BENCHMARK(BM_RegexTypicalCounted);
BENCHMARK(BM_RegexLongNameManyStars);
BENCHMARK(BM_RegexLongNameNestedAny);
BENCHMARK(BM_RegexLongNameCountedMiss);
