// Loading a large stored personal area, against general JSON parsers on the same text.
#include <benchmark/benchmark.h>

#include "../makers.hpp"
#include "../references.hpp"

#include <charconv>
#include <cstdlib>
#include <random>
#include <string>

#include "records/personal.hpp"

namespace {

using bench::make_personal;
using sorvik::Personal;
namespace J = sorvik::json;

// Measures reading and writing of a large personal area, with two general parsers on the same text
// for comparison. The text is generated once, on the first call, and kept for all the benchmarks,
// so they share its bytes. Reading is timed two ways, directly from text and through a parsed
// tree, and report turns the iterations into throughput.
const std::string& document() {
  static const std::string text = [] {
    const char* mb = std::getenv("SORVIK_BENCH_MB");
    std::size_t target = static_cast<std::size_t>(mb ? std::atoi(mb) : 50) << 20;
    return J::write_text(make_personal(target));
  }();
  return text;
}

void report(benchmark::State& state) {
  // Throughput is based on the size of the stored document in every case, including the one that
  // writes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
  state.counters["MB"] = static_cast<double>(document().size()) / (1 << 20);
}

// What the document holds, and the share of its bytes in picture data.
void Contents(benchmark::State& state) {
  auto p = sorvik::parse_personal_document(document());
  std::size_t pictures = 0;
  for (const auto& sheet : p->canvases)
    for (const auto& item : sheet.items)
      if (const auto* image = std::get_if<sorvik::ImageContent>(&item.content)) pictures += image->data.size();
  for (auto _ : state) benchmark::DoNotOptimize(p);
  state.counters["notes"] = static_cast<double>(p->notes.size() + p->inbox.size());
  state.counters["entries"] = static_cast<double>(p->finance->entries.size());
  // Relies on make_personal giving each habit 365 marks; the two numbers have to change together.
  state.counters["marks"] = static_cast<double>(p->habits.size() * 365);
  state.counters["sheets"] = static_cast<double>(p->canvases.size());
  state.counters["picture_share"] = static_cast<double>(pictures) / static_cast<double>(document().size());
}

// The load path: stored text straight into the record.
void StoredPersonal(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto r = sorvik::parse_personal_document(doc);
    if (!r.has_value()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  report(state);
}

// The request path: a parsed tree, then the record read from it.
void RequestPersonal(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    // The tree is built and freed inside the loop, so the time covers both it and the record.
    auto tree = J::parse(doc);
    auto r = J::read_value<Personal>(*tree, J::Mode::buffered);
    if (!r.has_value()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  report(state);
}

void WriteStored(benchmark::State& state) {
  // Parsed once before the loop, so only the writing is timed.
  auto p = sorvik::parse_personal_document(document());
  for (auto _ : state) {
    auto text = J::write_text(*p);
    benchmark::DoNotOptimize(text);
  }
  report(state);
}

void Nlohmann(benchmark::State& state) { bench::parse_with_nlohmann(state, document()); }

void Simdjson(benchmark::State& state) { bench::parse_with_simdjson(state, document()); }

// One pass is enough, as this case exists for its counters and not for its time.
BENCHMARK(Contents)->Iterations(1);
BENCHMARK(StoredPersonal)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(RequestPersonal)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(WriteStored)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Nlohmann)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Simdjson)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
