// An automatic copy of a 100 MB workspace database (five 20 MB attachments) against copying and
// flushing the same file, in the same run. The copy is made by the store as a request makes it:
// online backup in steps, then the original and the copy are loaded and compared; a protected
// database is copied whole and opened with its key instead.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "base/base64.hpp"
#include "base/wiping_buffer.hpp"
#include "json/record.hpp"
#include "platform/core/file_copy.hpp"
#include "platform/core/file_place.hpp"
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

BENCHMARK(BM_backup)->Name("backup")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backup_floor)->Name("backup_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backup_protected)->Name("backup_protected")->Unit(benchmark::kMillisecond);

}  // namespace
