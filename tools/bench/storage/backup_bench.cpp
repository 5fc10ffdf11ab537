// An automatic copy of a 100 MB workspace database (five 20 MB attachments) against the same
// procedure done with bare SQLCipher calls (read the rows, online backup in steps of 128 pages
// with 2 ms pauses, read the copy's rows and compare, flush and rename), and against copying and
// flushing the file. The copy is made by the store as a request makes it; a protected database
// is copied whole and opened with its key instead, on both sides.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "base/base64.hpp"
#include "base/wiping_buffer.hpp"
#include "platform/core/file_copy.hpp"
#include "platform/core/file_place.hpp"
#include "records/record.hpp"
#include "rows.hpp"
#include "sqlite/online_backup.hpp"
#include "storage/backups.hpp"
#include "storage/store.hpp"

namespace {

using namespace sorvik;
namespace fs = std::filesystem;

constexpr std::size_t kFiles = 5, kFileBytes = 20 * 1024 * 1024;

Workspace with_files() {
  auto v = json::parse(
      R"({"version":1,"current":0,"design":{"light":false,"compact":false,"covers":true,"key":"#8062ee",)"
      R"("hidden":false},"boards":[{"id":"b1","name":"Доска","symbol":"board","fav":false,)"
      R"("cols":[{"name":"Сделать","color":"","stage":"todo","collapsed":false}],"items":[{"id":"t1",)"
      R"("name":"Файлы","col":0,"tag":"","p":0,"due":"","desc":"","art":"","steps":[],"details":{"labels":[],)"
      R"("lists":[],"comments":[],"files":[],"time":""}}]}],)"
      R"("personal":{"start":"board","inbox":[],"notes":[],"days":{},"sessions":[]},"reminders":[]})");
  Workspace ws = *json::read_value<Workspace>(*v);
  std::mt19937_64 random(7);
  std::vector<std::uint8_t> bytes(kFileBytes);
  for (std::size_t f = 0; f < kFiles; ++f) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::string id = "file-" + std::to_string(f);
    ws.boards[0].items[0].details->files.push_back(
        {id, id + ".bin", static_cast<std::uint32_t>(kFileBytes), "", std::string("application/octet-stream")});
    ws.uploads[id] = base64_encode(bytes);
  }
  return ws;
}

struct Folder {
  fs::path root;
  std::optional<storage::Store> store;
  explicit Folder(const WipingBuffer* password) {
    root = fs::temp_directory_path() /
           ("sorvik-bench-backup-" + std::to_string(::getpid()) + (password ? "-protected" : ""));
    fs::remove_all(root);
    auto s = storage::open_store(root / "data", root / "program", false);
    if (!s) std::fprintf(stderr, "open: %s\n", s.error().c_str());
    store.emplace(std::move(*s));
    (void)storage::load_store(*store);
    store->set_password(password);
    if (auto r = storage::initialize_store(*store, with_files()); !r)
      std::fprintf(stderr, "initialize: %s\n", r.error().c_str());
    std::fprintf(stderr, "database: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(store->database())));
  }
  ~Folder() {
    store.reset();
    fs::remove_all(root);
  }
};

Folder& folder() {
  static Folder f(nullptr);
  return f;
}

// The same database under a password: copied as a whole file, then opened with the key and
// compared.
Folder& protected_folder() {
  static const WipingBuffer password("пароль для замера");
  static Folder f(&password);
  return f;
}

void run_backup(benchmark::State& state, Folder& f) {
  std::uint64_t t = 1'700'000'000'000;
  for (auto _ : state) {
    auto made = storage::make_copy(*f.store, "auto", t++);
    if (!made) {
      state.SkipWithError(made.error().c_str());
      break;
    }
    state.PauseTiming();
    fs::remove(*made);
    state.ResumeTiming();
  }
}

void BM_backup(benchmark::State& state) { run_backup(state, folder()); }
void BM_backup_protected(benchmark::State& state) { run_backup(state, protected_folder()); }

// The same file copied byte for byte into a new file and flushed, with its folder.
void BM_backup_floor(benchmark::State& state) {
  auto& f = folder();
  fs::path target = f.store->backups() / "floor.sqlite3";
  fs::create_directories(f.store->backups());
  for (auto _ : state) {
    if (auto r = platform::copy_to_new_file(f.store->database(), target); !r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    (void)platform::sync_folder(f.store->backups());
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
  }
}

// The procedure of the request with bare calls: each load is SQLite's own checks of the file and
// the rows read as texts; no records, no validation, no comparison of records.
void bare_backup(benchmark::State& state, Folder& f, const WipingBuffer* password) {
  fs::path target = f.store->backups() / "bare.sqlite3", temp = f.store->backups() / "bare.sqlite3.tmp";
  fs::create_directories(f.store->backups());
  const std::string source_path = f.store->database().string();
  auto fail = [&](const std::string& what) { state.SkipWithError(what.c_str()); };
  for (auto _ : state) {
    auto source = sqlite::Connection::open(source_path, sqlite::Access::read_only);
    if (!source) return fail(source.error());
    // Keyed as the store keys it: with the key its open connection derived, else the password.
    WipingBuffer key;
    if (password && f.store->connection) key = f.store->connection->derived_key();
    if (password && key.empty()) {
      WipingBuffer passphrase("sorvik-db:");
      passphrase.append(password->view());
      (void)source->key(passphrase.view());
    } else if (password) {
      (void)source->key(key.view());
    }
    auto checked = [](sqlite::Connection& c) {
      return c.exec("PRAGMA quick_check; PRAGMA foreign_key_check;").has_value();
    };
    if (!checked(*source)) return fail("checks");
    bench::Rows reference = bench::read_rows(*source);
    if (password) key = source->derived_key();
    if (auto made = platform::create_new_file(temp); !made) return fail(made.error());
    if (!password) {
      auto copy = sqlite::Connection::open(temp.string(), sqlite::Access::read_write);
      if (!copy) return fail(copy.error());
      if (auto done = sqlite::online_backup(*source, *copy, 128, std::chrono::milliseconds(2)); !done)
        return fail(done.error());
      if (!checked(*copy) || bench::read_rows(*copy) != reference) return fail("copy differs");
    } else {
      if (auto copied = platform::copy_over_file(f.store->database(), temp); !copied) return fail(copied.error());
      auto copy = sqlite::Connection::open(temp.string(), sqlite::Access::read_only);
      if (!copy) return fail(copy.error());
      (void)copy->key(key.view());
      if (!checked(*copy) || bench::read_rows(*copy) != reference) return fail("copy differs");
    }
    (void)platform::sync_file(temp);
    fs::rename(temp, target);
    (void)platform::sync_folder(f.store->backups());
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
  }
}

void BM_backup_bare(benchmark::State& state) { bare_backup(state, folder(), nullptr); }
void BM_backup_protected_bare(benchmark::State& state) {
  static const WipingBuffer password("пароль для замера");
  bare_backup(state, protected_folder(), &password);
}

BENCHMARK(BM_backup)->Name("backup")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backup_floor)->Name("backup_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backup_bare)->Name("backup_bare")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backup_protected)->Name("backup_protected")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backup_protected_bare)->Name("backup_protected_bare")->Unit(benchmark::kMillisecond);

}  // namespace
