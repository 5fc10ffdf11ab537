// Crash safety: a child process works on the storage and is killed with SIGKILL at a random
// moment; the next opening must always find a sound storage holding the old or the new data, and
// every listed copy must open with its password. Several lanes run as processes side by side.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "platform/core/files.hpp"
#include "storage/backups.hpp"
#include "storage/copies.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/protection.hpp"
#include "storage/rotation.hpp"
#include "storage/store_testing.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using namespace testing;

const WipingBuffer kFirst("первый пароль");
const WipingBuffer kSecond("второй пароль");

enum class Work { save, backup, restore, rekey };

struct Lane {
  Work work;
  int kills;
  int min_ms, max_ms;  // the moment of the kill after the child starts
};

// The password among the candidates that opens the file; none for a plain file.
std::optional<const WipingBuffer*> key_of(const fs::path& file) {
  auto encrypted = probe_database_file(file);
  if (!encrypted) return std::nullopt;
  if (!*encrypted) return static_cast<const WipingBuffer*>(nullptr);
  for (const WipingBuffer* p : {&kFirst, &kSecond})
    if (open_workspace_db(file.string(), false, p)) return p;
  return std::nullopt;
}

// Opens the store, unlocks it with whichever password opens the database, and loads it.
std::optional<Store> open_loaded(const Folders& f, std::string& problem) {
  auto s = create_store(f.default_folder, f.program_folder);
  if (!s) {
    problem = "open: " + s.error();
    return std::nullopt;
  }
  auto key = key_of(f.database());
  if (!key) {
    problem = "no password opens the database";
    return std::nullopt;
  }
  if (*key != nullptr) {
    if (auto u = unlock_store(*s, **key); !u) {
      problem = "unlock: " + u.error();
      return std::nullopt;
    }
  }
  auto ws = load_store(*s);
  if (!ws || !ws->has_value()) {
    problem = ws ? "no workspace" : "load: " + ws.error();
    return std::nullopt;
  }
  return std::move(*s);
}

// The child: works until it is killed.
[[noreturn]] void child(const Folders& f, Work work) {
  std::string problem;
  auto s = open_loaded(f, problem);
  if (!s) _exit(3);
  const Workspace a = workspace("A"), b = workspace("B");
  for (std::uint64_t i = 0;; ++i) {
    switch (work) {
      case Work::save: (void)save_store(*s, i % 2 ? a : b); break;
      case Work::backup: (void)backup_store(*s, i % 2 ? "auto" : "manual"); break;
      case Work::restore: {
        auto copies = list_copies(f.default_folder);
        if (copies && !copies->empty()) (void)restore_copy(*s, copies->back().name, nullptr);
        (void)save_store(*s, i % 2 ? a : b);
        break;
      }
      case Work::rekey: {
        const WipingBuffer& current = s->password->view() == kFirst.view() ? kFirst : kSecond;
        const WipingBuffer& next = &current == &kFirst ? kSecond : kFirst;
        (void)change_password(*s, current, next, {current}, nullptr);
        break;
      }
    }
  }
}

// After a kill: the store opens, holds A or B, and every listed copy opens and loads.
std::string check(const Folders& f, Work work) {
  std::string problem;
  auto s = open_loaded(f, problem);
  if (!s) return problem;
  auto ws = load_store(*s);
  std::string task = task_of(**ws);
  if (task != "A" && task != "B") return "unexpected workspace " + task;
  auto copies = list_copies(f.default_folder);
  if (!copies) return "listing: " + copies.error();
  for (const BackupEntry& e : *copies) {
    fs::path path = f.backups() / e.name;
    auto key = key_of(path);
    if (!key) return "no password opens " + e.name;
    if (work == Work::rekey && *key == nullptr) return e.name + " lost its protection";
    auto c = open_workspace_db(path.string(), false, *key);
    if (!c) return e.name + ": " + c.error();
    auto back = load_workspace(*c);
    if (!back) return e.name + ": " + back.error();
  }
  // Keep the work of the next child small: at most three copies.
  for (std::size_t i = 3; i < copies->size(); ++i) fs::remove(f.backups() / (*copies)[i].name);
  return {};
}

// One lane, in its own process and folder: prepares the store, then kills and checks. Answers
// the first problem found.
std::string run_lane(const Lane& lane, unsigned seed) {
  Folders f;
  {
    Store s = f.open();
    if (!load_store(s)) return "first load";
    if (!initialize_store(s, workspace("A"))) return "initialize";
    if (lane.work == Work::restore && !backup_store(s, "manual")) return "first copy";
    if (lane.work == Work::rekey) {
      if (!change_protection(s, nullptr, &kFirst)) return "protect";
    }
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(lane.min_ms, lane.max_ms);
  for (int k = 0; k < lane.kills; ++k) {
    pid_t pid = fork();
    if (pid < 0) return "fork";
    if (pid == 0) child(f, lane.work);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return "the child stopped by itself with " + std::to_string(WEXITSTATUS(status));
    if (std::string problem = check(f, lane.work); !problem.empty())
      return problem + " (kill " + std::to_string(k) + ")";
  }
  return {};
}

TEST(CrashSafety, KillsDuringSaveBackupRestoreAndPasswordChange) {
  const Lane lanes[] = {
      {Work::save, 40, 0, 40},      {Work::save, 40, 0, 40},      {Work::backup, 40, 0, 60},
      {Work::restore, 40, 0, 80},   {Work::rekey, 10, 300, 2600}, {Work::rekey, 10, 300, 2600},
      {Work::rekey, 10, 300, 2600}, {Work::rekey, 10, 300, 2600}, {Work::rekey, 10, 300, 2600},
  };
  struct Running {
    pid_t pid;
    int out;
  };
  std::vector<Running> running;
  int total = 0;
  for (std::size_t i = 0; i < std::size(lanes); ++i) {
    total += lanes[i].kills;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      std::string problem = run_lane(lanes[i], 1234 + static_cast<unsigned>(i));
      (void)!write(fds[1], problem.data(), problem.size());
      _exit(problem.empty() ? 0 : 1);
    }
    close(fds[1]);
    running.push_back({pid, fds[0]});
  }
  EXPECT_GE(total, 200);
  for (std::size_t i = 0; i < running.size(); ++i) {
    std::string problem;
    char buf[512];
    for (ssize_t n; (n = read(running[i].out, buf, sizeof buf)) > 0;) problem.append(buf, static_cast<std::size_t>(n));
    close(running[i].out);
    int status = 0;
    waitpid(running[i].pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lane " << i << ": " << problem;
  }
}

}  // namespace
}  // namespace sorvik::storage
