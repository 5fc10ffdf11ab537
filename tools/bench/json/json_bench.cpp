// The stored-path reader against two general JSON parsers, on the same generated document.
#include <benchmark/benchmark.h>

#include "../references.hpp"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "records/task_ref.hpp"

namespace bench {

// Builds one large random document, writes it to JSON text and times three parsers on that same
// text. The structs give the shape, and the J::record specialisations below tie each JSON key to a
// member, for writing as well as reading. document() makes the text on its first call and keeps
// it, so the benchmarks share the same bytes and generation stays outside their timed loops. The
// Sorvik case fills typed structs, while the other two go through the shared reference helpers.
struct Note {
  std::string id;
  std::optional<std::string> title;
  std::string text;
  bool pinned = false;
  std::uint64_t updated = 0;
  std::vector<sorvik::TaskRef> links;
};
struct Money {
  std::string id;
  std::string day;
  std::int64_t amount = 0;
  double rate = 1;
  std::string note;
};
// A canvas picture: its data URL is where most bytes of a real document sit.
struct Picture {
  std::string id;
  double x = 0, y = 0, w = 0, h = 0;
  std::string src;
};
struct Document {
  std::vector<Note> notes;
  std::vector<Picture> pictures;
  std::vector<Money> entries;
  std::map<std::string, std::vector<sorvik::TaskRef>> days;
};

}  // namespace bench

namespace J = sorvik::json;
// The key strings here are what write_text emits and read_text looks for, so renaming a member
// does not change the text, but changing a string does.
template <>
inline constexpr auto J::record<bench::Note> = J::Record{"Note",
                                                         J::Unknown::refuse,
                                                         J::field("id", &bench::Note::id),
                                                         J::field("title", &bench::Note::title),
                                                         J::field("text", &bench::Note::text),
                                                         J::field("pinned", &bench::Note::pinned).or_default(),
                                                         J::field("updated", &bench::Note::updated),
                                                         J::field("links", &bench::Note::links).or_default()};
template <>
inline constexpr auto J::record<bench::Money> = J::Record{"Entry",
                                                          J::Unknown::refuse,
                                                          J::field("id", &bench::Money::id),
                                                          J::field("day", &bench::Money::day),
                                                          J::field("amount", &bench::Money::amount),
                                                          J::field("rate", &bench::Money::rate),
                                                          J::field("note", &bench::Money::note)};
template <>
inline constexpr auto J::record<bench::Picture> = J::Record{"Picture",
                                                            J::Unknown::refuse,
                                                            J::field("id", &bench::Picture::id),
                                                            J::field("x", &bench::Picture::x),
                                                            J::field("y", &bench::Picture::y),
                                                            J::field("w", &bench::Picture::w),
                                                            J::field("h", &bench::Picture::h),
                                                            J::field("src", &bench::Picture::src)};
template <>
inline constexpr auto J::record<bench::Document> = J::Record{"Document",
                                                             J::Unknown::refuse,
                                                             J::field("notes", &bench::Document::notes),
                                                             J::field("pictures", &bench::Document::pictures),
                                                             J::field("entries", &bench::Document::entries),
                                                             J::field("days", &bench::Document::days)};

namespace bench {
namespace {

std::string word(std::mt19937_64& rng) {
  static const char* words[] = {"купить",    "молоко", "отчёт",  "встреча", "план",   "review", "задача",  "срочно",
                                "позвонить", "маме",   "проект", "Sorvik",  "неделя", "идея",   "черновик"};
  return words[rng() % (sizeof words / sizeof *words)];
}

// Gives 18 characters, such as 0012ab34-09fe-4c01: the masks and zero padding fix the width of
// each group, so the buffer of 40 is ample.
std::string id(std::mt19937_64& rng) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08llx-%04llx-4%03llx", static_cast<unsigned long long>(rng() & 0xffffffff),
                static_cast<unsigned long long>(rng() & 0xffff), static_cast<unsigned long long>(rng() & 0xfff));
  return buf;
}

const std::string& document() {
  static const std::string text = [] {
    std::mt19937_64 rng(42);
    Document d;
    const char* mb = std::getenv("SORVIK_BENCH_MB");
    // The variable counts units of 2^20 bytes, so the default 20 means 20971520. Text that is not
    // a number becomes 0, which leaves the loop below unentered and the document without records.
    std::size_t target = static_cast<std::size_t>(mb ? std::atoi(mb) : 20) << 20;
    // A running estimate: it adds up the records written one by one, without the list separators
    // or the days map, so the finished text comes out somewhat longer.
    std::size_t size = 0;
    while (size < target) {
      Note n;
      n.id = id(rng);
      // About two notes in three get a title; the rest leave the optional empty.
      if (rng() % 3) n.title = word(rng) + " " + word(rng);
      // From 20 to 219 words, with a line break after every 17th. Line breaks must be escaped in
      // JSON, so the readers cannot copy the text through unchanged.
      std::size_t words = 20 + rng() % 200;
      for (std::size_t i = 0; i < words; ++i) n.text += word(rng) + (i % 17 == 16 ? "\n" : " ");
      // One note in five also gets quotes and a tab, which need escapes of their own.
      if (rng() % 5 == 0) n.text += "«цитата» \"в кавычках\"\t";
      n.pinned = rng() % 7 == 0;
      n.updated = 1700000000000ull + rng() % 100000000000ull;
      // The count, 0 to 3, is drawn once in the initialiser; counting down avoids drawing a new
      // limit at every step.
      for (std::size_t i = rng() % 4; i > 0; --i) n.links.push_back({id(rng), id(rng)});
      // The size has to be taken before the move below empties the note.
      size += J::write_text(n).size();
      d.notes.push_back(std::move(n));
      for (int k = 0; k < 3; ++k) {
        // The month is one digit after a 0 and the day one digit after a 1, so dates like
        // 2026-03-17 come out well formed. The amount runs from -1000000 to 999999, and dividing
        // by 997 gives rates with long fractions, which cost more to parse than round ones.
        Money m{id(rng), "2026-0" + std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10),
                static_cast<std::int64_t>(rng() % 2000000) - 1000000, 1.0 + static_cast<double>(rng() % 1000) / 997.0,
                word(rng)};
        size += J::write_text(m).size();
        d.entries.push_back(std::move(m));
      }
      if (d.notes.size() % 12 == 0) {
        // A few kilobytes of base64, as a pasted screenshot's thumbnail would be.
        static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        Picture pic{id(rng),
                    static_cast<double>(rng() % 4000) - 2000.5,
                    static_cast<double>(rng() % 3000) * 0.25,
                    320,
                    180.5,
                    "data:image/png;base64,"};
        // Between 4096 and 20479 characters, drawn once before the loop. They only need to look
        // like base64 to a JSON reader; nothing here decodes them.
        std::size_t len = 4096 + rng() % 16384;
        for (std::size_t i = 0; i < len; ++i) pic.src.push_back(b64[rng() % 64]);
        size += J::write_text(pic).size();
        d.pictures.push_back(std::move(pic));
      }
      // Every tenth note adds one link under the date of the newest entry. back() is valid because
      // three entries were added earlier in the same round, and a repeated date extends its
      // existing list.
      if (d.notes.size() % 10 == 0) d.days[d.entries.back().day].push_back({id(rng), id(rng)});
    }
    return J::write_text(d);
  }();
  return text;
}

void Sorvik(benchmark::State& state) {
  // Fetched before the loop, so the first benchmark to run does not time the building of the
  // document.
  const std::string& doc = document();
  for (auto _ : state) {
    auto r = J::read_text<Document>(doc);
    if (!r.has_value()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  count_bytes(state, doc);
}

void Nlohmann(benchmark::State& state) { parse_with_nlohmann(state, document()); }

void Simdjson(benchmark::State& state) { parse_with_simdjson(state, document()); }

BENCHMARK(Sorvik)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Nlohmann)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Simdjson)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
