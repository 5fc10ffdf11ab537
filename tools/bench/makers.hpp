// Random but repeatable workspace contents for the benchmarks: notes, finance, habits, canvases.
#pragma once

#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "json/writer.hpp"
#include "records/personal.hpp"

namespace bench {

using sorvik::Personal;
namespace J = sorvik::json;

// Generates the workspace contents that the benchmarks serialise and parse. Maker wraps one seeded
// generator and turns its draws into ids, dates, text and picture data; make_personal uses a
// single Maker to fill a Personal until the estimated JSON size reaches the target. Since the
// values come from one stream, adding, removing or reordering a draw changes everything generated
// after it.
inline std::string number(std::uint64_t v) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

inline std::string two(std::uint64_t v) { return v < 10 ? "0" + number(v) : number(v); }

class Maker {
 public:
  std::string id() {
    static const char hex[] = "0123456789abcdef";
    std::string s(36, '-');
    // The four skipped positions keep their dashes, giving groups of 8, 4, 4, 4 and 12 hex digits.
    // The mask 15 picks one of the 16 digits.
    for (std::size_t i = 0; i < s.size(); ++i)
      if (i != 8 && i != 13 && i != 18 && i != 23) s[i] = hex[rng_() & 15];
    return s;
  }
  // Days stop at 28 so that the date exists in every month.
  std::string day(int year = 2025) { return number(year) + "-" + two(1 + pick(12)) + "-" + two(1 + pick(28)); }
  std::string words(std::size_t n) {
    static const char* list[] = {"купить",
                                 "молоко",
                                 "отчёт",
                                 "встреча",
                                 "план",
                                 "review",
                                 "задача",
                                 "срочно",
                                 "позвонить",
                                 "маме",
                                 "проект",
                                 "Sorvik",
                                 "неделя",
                                 "идея",
                                 "черновик",
                                 "«цитата»",
                                 "\"в кавычках\"",
                                 "#тег",
                                 "https://example.org/a?b=1"};
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
      // The separator goes before a word, so there is none at either end. The first line break
      // comes before index 12, the next before index 25.
      if (i) s += i % 13 == 12 ? '\n' : ' ';
      s += list[pick(sizeof list / sizeof *list)];
    }
    return s;
  }
  // A JPEG data URL of about `bytes` characters.
  std::string picture(std::size_t bytes) {
    static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The loop fills up to the requested size and the tail adds four more characters, so 40000
    // gives 40004. A request shorter than this prefix gets just prefix and tail.
    std::string s = "data:image/jpeg;base64,/9j/";
    while (s.size() < bytes) s += b64[rng_() & 63];
    return s + "/9k=";
  }
  std::uint64_t pick(std::uint64_t n) { return rng_() % n; }
  // Ranges from -25000 to 24999.875 in steps of one eighth, which a double holds exactly.
  double coordinate() { return static_cast<double>(pick(400000)) / 8.0 - 25000.0; }
  sorvik::TaskRef ref() { return {id(), id()}; }

 private:
  // The fixed seed makes runs comparable, but it also means that two Makers produce the same
  // sequence, ids included, when asked for the same things.
  std::mt19937_64 rng_{20260101};
};

inline Personal make_personal(std::size_t target) {
  Maker m;
  Personal p;
  p.start = sorvik::Start::today;
  p.kest = sorvik::Kest{"Сорвик", "Улыбка", "Мята", "Очки"};
  p.intervals = sorvik::Intervals{"work", 25, 5, 15, 4};
  p.cycle = 2;
  sorvik::Finance finance;
  for (int i = 0; i < 6; ++i)
    finance.accounts.push_back({m.id(), "Счёт " + number(i), "карта", "RUB", 1500000, "#3366cc"});
  // The first ten categories have no parent; later ones take one of those ten, so number 23 refers
  // to number 3 and the tree is two levels deep.
  for (int i = 0; i < 40; ++i)
    finance.categories.push_back({m.id(), m.words(2), i < 10 ? "" : finance.categories[i % 10].id, "#aa5500", "cart"});
  // Even budgets carry a month and odd ones leave it empty: i = 4 gives 2025-05. The remainder by
  // 9 keeps the month to one digit after the written 0.
  for (int i = 0; i < 20; ++i)
    finance.budgets.push_back(
        {m.id(), finance.categories[i].id, "RUB", i % 2 ? "" : "2025-0" + number(1 + i % 9), 2500000});
  for (int i = 0; i < 30; ++i)
    finance.plans.push_back(
        {m.id(), "bill", m.words(2), finance.accounts[0].id, "", 99900, m.day(), 5, "month", i % 2 == 0, false, 3});
  finance.main = finance.accounts[0].id;

  // Counts notes, entries, habits and sheets only. The fixed finance lists above, the days and the
  // sessions are left out, and the last round may overshoot, so the text ends up larger than the
  // target.
  std::size_t size = 0;
  for (std::size_t round = 0; size < target; ++round) {
    sorvik::NoteEntry note;
    note.id = m.id();
    if (m.pick(3)) note.title = m.words(3);
    note.text = m.words(30 + m.pick(200));
    note.updated = 1700000000000ull + m.pick(100000000000ull);
    // Subtracting less than a million keeps creation at or before the update.
    note.created = note.updated - m.pick(1000000);
    if (m.pick(7) == 0) note.pinned = true;
    for (std::size_t i = m.pick(3); i > 0; --i) note.links.push_back(m.ref());
    if (m.pick(10) == 0) note.files.push_back({m.id(), "скан.pdf", 123456, "", "application/pdf"});
    size += J::write_text(note).size();
    (round % 5 == 0 ? p.inbox : p.notes).push_back(std::move(note));

    for (int k = 0; k < 4; ++k) {
      // The picks of 6 and 40 must match the numbers of accounts and categories made above, or the
      // index would run past the list.
      sorvik::FinanceEntry e{m.id(),
                             m.day(),
                             "expense",
                             finance.accounts[m.pick(6)].id,
                             "",
                             static_cast<std::int64_t>(1 + m.pick(5000000)),
                             0,
                             finance.categories[m.pick(40)].id,
                             m.pick(3) ? "" : m.words(4),
                             "",
                             ""};
      size += J::write_text(e).size();
      finance.entries.push_back(std::move(e));
    }
    // Round 0 passes this test and the ones for sheets and days, so any target above zero yields
    // at least one of each.
    if (round % 40 == 0) {
      sorvik::Habit h{m.id(), m.words(2), "Здоровье", "count", "раз", "green", {}, {}, {}};
      h.plans.push_back({"2024-01-01", 3, {0, 1, 2, 3, 4, 5, 6}, 1, "2024-01-01"});
      h.pauses.push_back({"2024-06-01", "2024-06-10", "08:30"});
      for (int d = 0; d < 365; ++d) {
        sorvik::Mark mark{m.pick(20) == 0, std::nullopt, m.pick(8) ? "" : m.words(3)};
        if (!mark.skip) mark.value = static_cast<double>(m.pick(5));
        // Day 40 becomes 2024-02-10. The 365 keys are all different, as twelve blocks of 31 leave
        // room for 372, so emplace drops none and each habit has exactly 365 marks.
        h.log.emplace("2024-" + two(1 + d / 31 % 12) + "-" + two(1 + d % 31), std::move(mark));
      }
      size += J::write_text(h).size();
      p.habits.push_back(std::move(h));
    }
    if (round % 60 == 0) {
      sorvik::Sheet sheet{m.id(), m.words(2), {m.coordinate(), m.coordinate(), 1.25}, {}};
      // Items start as sticky notes, and the last digit of k replaces the content for 0 to 3. A
      // sheet thus gets three pictures of 40000 to 120000 characters, which make up much of its
      // size.
      for (int k = 0; k < 30; ++k) {
        sorvik::Item item{m.id(),       m.coordinate(), m.coordinate(),
                          180,          120.5,          {static_cast<std::uint8_t>(m.pick(12))},
                          std::nullopt, std::nullopt,   sorvik::StickyContent{m.words(8)}};
        if (k % 10 == 0) item.content = sorvik::ImageContent{m.picture(40000 + m.pick(80000))};
        if (k % 10 == 1) item.content = sorvik::TaskContent{m.ref()};
        if (k % 10 == 2) {
          sorvik::PenContent pen;
          // Scales the coordinate down to lie between 50 and 550.
          for (int q = 0; q < 60; ++q) pen.points.push_back({m.coordinate() / 100 + 300, m.coordinate() / 100 + 300});
          item.content = std::move(pen);
        }
        // The first item exists by now, since k is at least 3 here.
        if (k % 10 == 3) item.content = sorvik::ArrowContent{sheet.items[0].id, std::nullopt};
        if (k % 7 == 0) item.finish = sorvik::Finish::outline;
        sheet.items.push_back(std::move(item));
      }
      size += J::write_text(sheet).size();
      p.canvases.push_back(std::move(sheet));
    }
    if (round % 8 == 0) {
      auto day = m.day();
      p.days[day].push_back(m.ref());
      p.sessions.push_back({m.id(), m.id(), m.ref(), 1700000000000ull + m.pick(1000000000), 1500});
    }
  }
  p.finance = std::move(finance);
  return p;
}

}  // namespace bench
