// The request path: a storage request's body parsed and the workspace in it read, for a large
// workspace and for a request whose bulk sits under a key that no reader asks for. Time is
// measured here against a general parser on the same bytes; peak memory in a fresh process per
// case (this program run with --measure), as a multiple of the body's size (the body itself
// included: the target is at most 3).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "../makers.hpp"
#include "../references.hpp"
#include "records/workspace.hpp"

extern char** environ;

namespace {

namespace J = sorvik::json;

std::size_t megabytes(const char* name, std::size_t fallback) {
  const char* v = std::getenv(name);
  return static_cast<std::size_t>(v ? std::atoi(v) : static_cast<int>(fallback)) << 20;
}

std::string wrap(const std::string& workspace) {
  return R"({"request":{"type":"save","workspace":)" + workspace + "}}";
}

sorvik::Workspace make_workspace(std::size_t bytes) {
  sorvik::Workspace w;
  w.version = 7;
  w.personal = bench::make_personal(bytes);
  bench::Maker m;
  for (int b = 0; b < 3; ++b) {
    sorvik::Board board;
    board.id = m.id();
    board.name = m.words(2);
    board.cols = {{"Надо", "#888888", "todo", false, std::nullopt}, {"Готово", "#33aa33", "done", false, std::nullopt}};
    for (int t = 0; t < 200; ++t) {
      sorvik::Task task;
      task.id = m.id();
      task.name = m.words(4);
      task.desc = m.words(40);
      task.due = m.day();
      task.steps = {{m.words(3), false}, {m.words(2), true}};
      board.items.push_back(std::move(task));
    }
    w.boards.push_back(std::move(board));
  }
  return w;
}

// A workspace of about 50 MB, sent whole as a save sends it.
const std::string& workspace_body() {
  static const std::string body = wrap(J::write_sorted(make_workspace(megabytes("SORVIK_BENCH_MB", 50))));
  return body;
}

// A small workspace beside about 200 MB of zeros under a key that the workspace skips.
const std::string& bulk_body() {
  static const std::string body = [] {
    std::string ws = J::write_sorted(make_workspace(1 << 20));
    std::size_t zeros = megabytes("SORVIK_BENCH_BULK_MB", 200) / 2;
    std::string bulk = R"(,"zz":[)";
    bulk.reserve(zeros * 2 + 16);
    for (std::size_t i = 0; i < zeros; ++i) bulk += i ? ",0" : "0";
    bulk += "]}";
    ws.pop_back();
    return wrap(ws + bulk);
  }();
  return body;
}

// What the storage command does with a body: parse it, take `request`, read its workspace.
bool read_request(std::string body) {
  auto tree = J::parse(std::move(body));
  if (!tree) return false;
  const J::Value* request = tree->find("request");
  const J::Value* workspace = request ? request->find("workspace") : nullptr;
  if (!workspace) return false;
  auto w = J::read_value<sorvik::Workspace>(*workspace, J::Mode::buffered);
  benchmark::DoNotOptimize(w);
  return w.has_value();
}

std::size_t peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
  return 0;
}

// In a fresh process: read the body from a file, then the request; print the peak resident
// size as a multiple of the body's size.
int measure(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double size = static_cast<double>(body.size());
  if (!read_request(std::move(body))) return 1;
  std::printf("%.3f\n", static_cast<double>(peak_kib()) * 1024.0 / size);
  return 0;
}

double peak_multiple(const std::string& body) {
  char path[] = "/tmp/sorvik-request-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return -1;
  { std::ofstream(path, std::ios::binary) << body; }
  close(fd);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  char self[] = "/proc/self/exe";
  char flag[] = "--measure";
  char* argv[] = {self, flag, path, nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string out;
  char buf[64];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  unlink(path);
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::strtod(out.c_str(), nullptr);
}

void report(benchmark::State& state, const std::string& body, double peak) {
  bench::count_bytes(state, body);
  state.counters["MB"] = static_cast<double>(body.size()) / (1 << 20);
  if (peak >= 0) state.counters["peak_x_body"] = peak;
}

void Workspace50MB(benchmark::State& state) {
  const std::string& body = workspace_body();
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = body;  // the body the shell hands over
    state.ResumeTiming();
    if (!read_request(std::move(copy))) state.SkipWithError("the request did not read");
  }
  static const double peak = peak_multiple(body);
  report(state, body, peak);
}

void UnknownBulk200MB(benchmark::State& state) {
  const std::string& body = bulk_body();
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = body;
    state.ResumeTiming();
    if (!read_request(std::move(copy))) state.SkipWithError("the request did not read");
  }
  static const double peak = peak_multiple(body);
  report(state, body, peak);
}

void Workspace50MBNlohmann(benchmark::State& state) { bench::parse_with_nlohmann(state, workspace_body()); }
void UnknownBulk200MBSimdjson(benchmark::State& state) { bench::parse_with_simdjson(state, bulk_body()); }

BENCHMARK(Workspace50MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Workspace50MBNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(UnknownBulk200MB)->Unit(benchmark::kMillisecond);
BENCHMARK(UnknownBulk200MBSimdjson)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
