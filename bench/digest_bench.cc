// Digest throughput over buffer-sized pieces: each of the seven digests alone through our seam,
// all seven fed in turn on one thread, and all seven fed side by side by the digest workers.
#include <benchmark/benchmark.h>

#include <vector>

#include "facts/crc32_provider.h"
#include "facts/digest_run.h"
#include "facts/digest_workers.h"
#include "facts/hash_provider.h"

namespace {

constexpr size_t PIECE = 4u << 20;  // the checksum reader's read buffer
constexpr int PIECES = 16;          // 64 MiB per iteration

const std::vector<uint8_t>& data() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(PIECE);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    return b;
  }();
  return bytes;
}

void start_run(DigestRun* run, bool all, ChecksumKind only) {
  run->crc = CRC32_START;
  for (int kind = 0; kind < CHECKSUM_KINDS; ++kind) {
    run->on[kind] = all || kind == only;
    run->hash[kind] = {};
    if (run->on[kind] && kind != CHECKSUM_CRC32)
      hash_start(&run->hash[kind], static_cast<ChecksumKind>(kind));
  }
}

void finish_run(DigestRun* run) {
  uint8_t out[MAX_DIGEST_BYTES];
  for (HashContext& context : run->hash)
    if (context.native) hash_final(&context, out);
  benchmark::DoNotOptimize(out);
  benchmark::DoNotOptimize(run->crc);
}

void BM_DigestAlone(benchmark::State& state) {
  ChecksumKind kind = static_cast<ChecksumKind>(state.range(0));
  const uint8_t* bytes = data().data();
  for (auto _ : state) {
    DigestRun run;
    start_run(&run, false, kind);
    for (int i = 0; i < PIECES; ++i) update_digest(&run, kind, bytes, PIECE);
    finish_run(&run);
  }
  state.SetBytesProcessed(state.iterations() * PIECES * static_cast<int64_t>(PIECE));
  static const char* const NAMES[] = {"CRC-32",  "MD5",     "SHA-1",  "SHA-224",
                                      "SHA-256", "SHA-384", "SHA-512"};
  state.SetLabel(NAMES[kind]);
}
BENCHMARK(BM_DigestAlone)->DenseRange(0, CHECKSUM_KINDS - 1)->Unit(benchmark::kMillisecond);

// The one-thread pass: every piece reaches each digest in turn.
void BM_AllSevenInTurn(benchmark::State& state) {
  const uint8_t* bytes = data().data();
  for (auto _ : state) {
    DigestRun run;
    start_run(&run, true, CHECKSUM_CRC32);
    for (int i = 0; i < PIECES; ++i)
      for (int kind = 0; kind < CHECKSUM_KINDS; ++kind)
        update_digest(&run, static_cast<ChecksumKind>(kind), bytes, PIECE);
    finish_run(&run);
  }
  state.SetBytesProcessed(state.iterations() * PIECES * static_cast<int64_t>(PIECE));
}
BENCHMARK(BM_AllSevenInTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The workers: each digest on its own thread, all reading the same piece.
void BM_AllSevenSideBySide(benchmark::State& state) {
  const uint8_t* bytes = data().data();
  for (auto _ : state) {
    DigestRun run;
    start_run(&run, true, CHECKSUM_CRC32);
    if (!digest_workers_ready(&run)) {
      state.SkipWithError("no workers on one processor");
      break;
    }
    // The pieces are one buffer: what the reader's turns of buffers cost is left out.
    digest_workers_begin(&run);
    for (int i = 0; i < PIECES; ++i) {
      digest_workers_feed(bytes, PIECE);
      if (i + 1 >= static_cast<int>(DIGEST_PIECES_IN_FLIGHT))
        digest_workers_wait(i + 2 - DIGEST_PIECES_IN_FLIGHT);
    }
    digest_workers_wait(PIECES);
    finish_run(&run);
  }
  stop_digest_workers();
  state.SetBytesProcessed(state.iterations() * PIECES * static_cast<int64_t>(PIECE));
}
BENCHMARK(BM_AllSevenSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
