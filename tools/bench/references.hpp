// The two general JSON parsers every parsing benchmark is measured against, on the same bytes.
#pragma once

#include <benchmark/benchmark.h>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace bench {

// Runs each reference parser over a given text and reports throughput from its size and the
// iterations.
inline void count_bytes(benchmark::State& state, const std::string& doc) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

inline void parse_with_nlohmann(benchmark::State& state, const std::string& doc) {
  for (auto _ : state) {
    auto j = nlohmann::json::parse(doc);
    benchmark::DoNotOptimize(j);
  }
  count_bytes(state, doc);
}

inline void parse_with_simdjson(benchmark::State& state, const std::string& doc) {
  // simdjson may read past the end of its input, so it needs this padded copy, made once outside
  // the timing.
  simdjson::padded_string padded(doc);
  // Reused across iterations, so its buffers are too.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element e;
    if (parser.parse(padded).get(e)) state.SkipWithError("simdjson failed");
    benchmark::DoNotOptimize(e);
  }
  count_bytes(state, doc);
}

}  // namespace bench
