// Saving and loading a large encrypted workspace against bare SQLCipher writing and reading the
// same rows and texts: one transaction, prepared statements, no records and no checks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/record.hpp"
#include "rows.hpp"
#include "storage/storage.hpp"

namespace {

using namespace sorvik;
using sorvik::sqlite::Param;

// Builds one fixed synthetic workspace, stores it in an encrypted and a plain database, and times
// saving and loading it beside bare SQL that handles the same rows. The fixture behind files() is
// made on first use and shared by the benchmarks, so its setup stays outside the timed loops.
// Saving through the store rewrites the main database, while the handwritten save has a floor
// database of its own. Both encrypted loads read the main database over one open connection, and
// the plain ones open their file again in each iteration. The fixture has already saved the data
// that the loads need, so a single benchmark can be run alone.
std::string num(std::size_t n) { return std::to_string(n); }

// Month and day cycle separately, and the day stops at 28 so that it exists in every month. For i
// = 30 the month is 30 % 12 + 1 = 7 and the day 30 % 28 + 1 = 3, giving 2025-07-03.
std::string day_of(std::size_t i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "2025-%02zu-%02zu", i % 12 + 1, i % 28 + 1);
  return buf;
}

// Values come from loop indexes and constants, with nothing random, so runs measure equal content:
// 20 boards of 500 tasks make 10000 tasks, beside 5000 finance entries.
Workspace generate() {
  Workspace ws;
  ws.version = 1;
  ws.design.key = "#8062ee";
  ws.personal.notes.resize(50);
  for (std::size_t i = 0; i < ws.personal.notes.size(); ++i) {
    ws.personal.notes[i].id = "note-" + num(i);
    ws.personal.notes[i].text = "Заметка о делах номер " + num(i);
  }
  Finance f;
  f.main = "acc-0";
  for (int a = 0; a < 3; ++a) f.accounts.push_back({"acc-" + num(a), "Счёт " + num(a), "card", "RUB", 100000, ""});
  for (int k = 0; k < 12; ++k) f.categories.push_back({"cat-" + num(k), "Категория " + num(k), "", "", "cart"});
  // The number stays within 1 to 100000 and is never zero. Entry 1000 is an income of 137000 %
  // 100000 + 1 = 37001 on acc-1 and cat-4; the moduli 3 and 12 match the accounts and categories
  // made above, so each reference resolves.
  for (std::size_t e = 0; e < 5000; ++e)
    f.entries.push_back({"entry-" + num(e), day_of(e), e % 5 ? "expense" : "income", "acc-" + num(e % 3), "",
                         static_cast<std::int64_t>(e * 137 % 100000 + 1), 0, "cat-" + num(e % 12),
                         "Покупка в магазине у дома", "", ""});
  ws.personal.finance = std::move(f);

  const std::size_t boards = 20, per_board = 500;
  for (std::size_t b = 0; b < boards; ++b) {
    Board board;
    board.id = "board-" + num(b);
    board.name = "Доска " + num(b);
    board.symbol = "work";
    for (const char* stage : {"todo", "doing", "doing", "done"})
      board.cols.push_back({"Колонка", "", stage, false, {}});
    for (std::size_t t = 0; t < per_board; ++t) {
      // Counts tasks across boards, which keeps ids unique in the whole workspace: task 5 of board
      // 2 is 2 * 500 + 5 = 1005.
      std::size_t n = b * per_board + t;
      Task task;
      task.id = "task-" + num(n);
      task.name = "Задача номер " + num(n) + ": подготовить отчёт";
      // The modulus equals the number of columns added above, so the index stays in range.
      task.col = static_cast<std::uint32_t>(t % 4);
      task.tag = "работа";
      task.p = static_cast<std::uint8_t>(n % 4);
      task.due = n % 3 ? day_of(n) : "";
      task.desc = "Описание задачи с несколькими словами, чтобы текст был не пустым.";
      task.steps = {{"первый шаг", true}, {"второй шаг", false}};
      Details d;
      d.percent = static_cast<std::uint8_t>(n % 101);
      d.history.push_back({"2025-01-01T10:00", "created", "Колонка", "todo", 0, 0, 2, ""});
      d.labels.push_back({"срочно", "#bd4782"});
      d.lists.push_back({"Проверка", {{"пункт один", false}, {"пункт два", true}, {"пункт три", false}}});
      d.comments.push_back({"Комментарий к задаче", 1735725600000, std::nullopt});
      d.comments.push_back({"Ещё один комментарий", 1735729200000, 1735729300000});
      d.time = "10:00";
      // The reminder time is built from the due date, hence the check. Task 10 gets
      // 2025-11-11T09:00, while task 30 has no due date (30 % 3 is 0) and so no reminder.
      if (n % 10 == 0 && !task.due.empty()) d.reminder = Reminder{task.due + "T09:00", 15};
      // Every task receives details; the handwritten save dereferences them without checking.
      task.details = std::move(d);
      board.items.push_back(std::move(task));
    }
    ws.boards.push_back(std::move(board));
  }
  for (int r = 0; r < 50; ++r)
    ws.reminders.push_back({"rem-" + num(r), "Напоминание", day_of(r) + "T08:00", std::nullopt});
  return ws;
}

struct Files {
  std::filesystem::path dir;
  std::string main, floor, plain;
  WipingBuffer password{"пароль для замера"};
  // Member initialisers run before the constructor body, so the workspace and the password are
  // ready when the databases are opened.
  Workspace ws = generate();
  sqlite::Connection c, f;

  Files() {
    // The process id keeps benchmarks running at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("sorvik-bench-storage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    main = (dir / "sorvik.sqlite3").string();
    floor = (dir / "floor.sqlite3").string();
    plain = (dir / "plain.sqlite3").string();
    // Each temporary stream creates an empty file, or empties a leftover one, and closes it before
    // the database is opened.
    std::ofstream(main, std::ios::binary);
    std::ofstream(plain, std::ios::binary);
    std::ofstream(floor, std::ios::binary);
    c = std::move(*storage::open_workspace_db(main, true, &password));
    if (auto r = storage::save_workspace(c, ws, true); !r) std::fprintf(stderr, "save: %s\n", r.error().c_str());
    {
      // This connection ends with the block, so the fixture keeps none on the plain file.
      auto p = std::move(*storage::open_workspace_db(plain, true, nullptr));
      if (auto r = storage::save_workspace(p, ws, true); !r) std::fprintf(stderr, "save: %s\n", r.error().c_str());
    }
    f = std::move(*storage::open_workspace_db(floor, true, &password));
    (void)f.exec(storage::kCreationScript);
    // The floor database gets its tables from the script and upgrade steps but no rows. The
    // handwritten inserts into tasks and alarms name no columns, so they depend on the column
    // order these steps leave.
    for (const auto& s : storage::upgrade_steps()) (void)f.exec(s.batch);
  }
  ~Files() {
    // Both connections are closed before the folder with their files is removed.
    c.close();
    f.close();
    std::filesystem::remove_all(dir);
  }
};

Files& files() {
  static Files fs;
  return fs;
}

void BM_save(benchmark::State& state) {
  auto& fs = files();
  for (auto _ : state) {
    // Each iteration saves the same unchanged workspace, passing false where the fixture's first
    // save passed true.
    auto r = storage::save_workspace(fs.c, fs.ws, false);
    if (!r) state.SkipWithError(r.error().c_str());
  }
}

// The same rows and texts written by hand: texts made once before timing.
void BM_save_floor(benchmark::State& state) {
  auto& fs = files();
  const Workspace& ws = fs.ws;
  std::string design = json::write_text(ws.design), personal = json::write_text(ws.personal);
  // Filled board by board, then task by task; the insert loop must walk in the same order, because
  // it finds these texts by a running index.
  std::vector<std::string> steps, details;
  for (const Board& b : ws.boards)
    for (const Task& t : b.items) {
      steps.push_back(json::write_text(t.steps));
      details.push_back(json::write_text(*t.details));
    }
  auto& c = fs.f;
  for (auto _ : state) {
    // Deletes and inserts share one transaction, so an iteration replaces the whole content and
    // pays for one commit.
    auto tx = sqlite::Transaction::begin(c);
    (void)c.exec("DELETE FROM personal_alarms; DELETE FROM alarms; DELETE FROM boards; DELETE FROM workspace;");
    auto reminders = c.prepare("INSERT INTO personal_alarms(id,name,at,sent,recurrence,next_at) VALUES(?,?,?,?,?,?)");
    for (const auto& r : ws.reminders) {
      const Param p[] = {r.id, r.name, r.at, false, nullptr, nullptr};
      (void)reminders->bind_all(p);
      (void)reminders->run();
    }
    const Param head[] = {ws.current, design, personal};
    (void)c.execute("INSERT INTO workspace(id,current_board,design,personal) VALUES(1,?1,?2,?3)", head);
    // Prepared once per iteration and bound again for each row, which leaves SQL parsing out of
    // the cost per row.
    auto boards = c.prepare("INSERT INTO boards(pos,name,symbol,favorite,color,bin,uid) VALUES(?,?,?,?,?,?,?)");
    auto lanes = c.prepare("INSERT INTO lanes(board,pos,name,color,stage,collapsed,bin) VALUES(?,?,?,?,?,?,?)");
    auto tasks = c.prepare("INSERT INTO tasks VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    auto alarms = c.prepare("INSERT INTO alarms VALUES(?,?,?,?)");
    // Runs on across boards and is not reset for each one: the first task of board 1 uses
    // steps[500].
    std::size_t n = 0;
    for (std::size_t i = 0; i < ws.boards.size(); ++i) {
      const Board& b = ws.boards[i];
      const auto bi = static_cast<std::int64_t>(i);
      const Param br[] = {bi, b.name, b.symbol, b.fav, b.color, b.bin, b.id};
      (void)boards->bind_all(br);
      (void)boards->run();
      for (std::size_t j = 0; j < b.cols.size(); ++j) {
        const Column& col = b.cols[j];
        const Param lr[] = {bi, static_cast<std::int64_t>(j), col.name, col.color, col.stage, col.collapsed, col.bin};
        (void)lanes->bind_all(lr);
        (void)lanes->run();
      }
      for (std::size_t k = 0; k < b.items.size(); ++k, ++n) {
        const Task& t = b.items[k];
        // Only a task with both a reminder and a due date adds an alarm row. In the generated data
        // these are multiples of 10 that are not multiples of 3, 666 of the 10000.
        if (t.details->reminder && !t.due.empty()) {
          const Param ar[] = {bi, t.id, t.details->reminder->at, false};
          (void)alarms->bind_all(ar);
          (void)alarms->run();
        }
        const Param tr[] = {bi,        static_cast<std::int64_t>(k),
                            t.id,      t.col,
                            t.name,    t.tag,
                            int(t.p),  t.due,
                            t.desc,    t.art,
                            steps[n],  t.bin,
                            details[n]};
        (void)tasks->bind_all(tr);
        (void)tasks->run();
      }
    }
    if (auto r = tx->commit(); !r) state.SkipWithError(r.error().c_str());
  }
}

// Freeing what was read is left out on both sides: the program answers before it frees.
void BM_load(benchmark::State& state) {
  auto& fs = files();
  for (auto _ : state) {
    auto ws = storage::load_workspace(fs.c);
    if (!ws) state.SkipWithError(ws.error().c_str());
    benchmark::DoNotOptimize(ws);
    state.PauseTiming();
    // Assigning an error destroys the loaded workspace while the clock is stopped.
    ws = sorvik::unexpected(std::string());
    state.ResumeTiming();
  }
}

// The same rows read back as texts and numbers, without records, checks or upgrades.
void BM_load_floor(benchmark::State& state) {
  auto& fs = files();
  for (auto _ : state) {
    bench::Rows rows = bench::read_rows(fs.c);
    benchmark::DoNotOptimize(rows);
    state.PauseTiming();
    rows = {};
    state.ResumeTiming();
  }
}

// A store without a password opens its file for each load, as at start-up: nothing cached in
// the connection, nothing to decrypt.
void BM_load_plain_fresh(benchmark::State& state) {
  auto& fs = files();
  for (auto _ : state) {
    // Opening is timed here and in the floor below, and so is closing, because the connection
    // leaves scope after timing resumes.
    auto c = storage::open_workspace_db(fs.plain, true, nullptr);
    auto ws = storage::load_workspace(*c);
    if (!ws) state.SkipWithError(ws.error().c_str());
    benchmark::DoNotOptimize(ws);
    state.PauseTiming();
    ws = sorvik::unexpected(std::string());
    state.ResumeTiming();
  }
}

void BM_load_plain_fresh_floor(benchmark::State& state) {
  auto& fs = files();
  for (auto _ : state) {
    auto c = sqlite::Connection::open(fs.plain, sqlite::Access::read_write);
    bench::Rows rows = bench::read_rows(*c);
    benchmark::DoNotOptimize(rows);
    state.PauseTiming();
    rows = {};
    state.ResumeTiming();
  }
}

BENCHMARK(BM_save)->Name("save")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_save_floor)->Name("save_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load)->Name("load")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_floor)->Name("load_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_plain_fresh)->Name("load_plain_fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_plain_fresh_floor)->Name("load_plain_fresh_floor")->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it stands outside the namespace, and nothing else linked into the same program
// may define another.
BENCHMARK_MAIN();
