// Crash safety: a child process works on the storage and is killed with SIGKILL, at a random
// moment or as soon as the database's rollback journal is hot (pages being overwritten); the
// next opening must always find a sound storage that unlocks with the password in force and
// holds the old or the new data, every listed copy must open with that password, and no
// leftover of a cut-off copy placement may survive the opening. Several lanes run as processes
// side by side.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
  bool protect;
  int kills;
  int min_ms, max_ms;  // the moment of the kill after the child starts
  bool aim = false;    // kill once the journal is hot (with up to 0.3 ms more), not at a random moment
};

// What a lane saw, or its first problem.
struct Outcome {
  std::string problem;
  int kills = 0;
  int journal_kills = 0;  // kills that left a hot rollback journal beside the database
  int leftovers = 0;      // leftovers of cut-off copy placements found before an opening
};

fs::path journal_of(const Folders& f) { return f.default_folder / "sorvik.sqlite3-journal"; }

// SQLite writes the journal's magic only once the journal is synced, right before the database
// pages are overwritten: from then until the journal is deleted, a crash leaves it hot.
bool hot_journal(const Folders& f) {
  static constexpr char magic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
  auto head = platform::read_head(journal_of(f), 8);
  return head && *head == std::string_view(magic, 8);
}

int placement_leftovers(const Folders& f) {
  int n = 0;
  auto listed = platform::list_folder(f.backups());
  if (listed)
    for (const auto& e : *listed) n += is_placement_leftover(e.name) ? 1 : 0;
  return n;
}

// Opens the store, unlocks it with the password in force (either one, since a password change
// may have been cut off before or after its commit), and loads it.
std::optional<Store> open_loaded(const Folders& f, bool protect, std::string& problem) {
  auto s = create_store(f.default_folder, f.program_folder);
  if (!s) {
    problem = "open: " + s.error();
    return std::nullopt;
  }
  auto encrypted = probe_database_file(f.database());
  if (!encrypted || *encrypted != protect) {
    problem = encrypted ? "the database changed its protection" : "probe: " + encrypted.error();
    return std::nullopt;
  }
  if (protect) {
    bool unlocked = false;
    for (const WipingBuffer* p : {&kFirst, &kSecond}) {
      auto u = unlock_store(*s, *p);
      if (u) {
        unlocked = true;
        break;
      }
      if (u.error() != kWrongPassword) {
        problem = "unlock: " + u.error();
        return std::nullopt;
      }
    }
    if (!unlocked) {
      problem = "neither password unlocks the database";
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
[[noreturn]] void child(const Folders& f, const Lane& lane) {
  std::string problem;
  auto s = open_loaded(f, lane.protect, problem);
  if (!s) _exit(3);
  const Workspace a = workspace("A"), b = workspace("B");
  for (std::uint64_t i = 0;; ++i) {
    switch (lane.work) {
      case Work::save: (void)save_store(*s, i % 2 ? a : b); break;
      case Work::backup: (void)backup_store(*s, i % 2 ? "auto" : "manual"); break;
      case Work::restore: {
        auto copies = list_copies(f.default_folder);
        if (copies && !copies->empty()) (void)restore_copy(*s, copies->back().name, nullptr);
        (void)save_store(*s, i % 2 ? a : b);
        break;
      }
      case Work::rekey: {
        (void)save_store(*s, i % 2 ? a : b);
        const WipingBuffer& current = s->password->view() == kFirst.view() ? kFirst : kSecond;
        const WipingBuffer& next = &current == &kFirst ? kSecond : kFirst;
        (void)change_password(*s, current, next, {current}, nullptr);
        break;
      }
    }
  }
}

// After a kill: the store opens, unlocks, holds A or B, the placement leftovers are gone, and
// every listed copy opens with the database's own password and loads.
std::string check(const Folders& f, const Lane& lane) {
  std::string problem;
  auto s = open_loaded(f, lane.protect, problem);
  if (!s) return problem;
  if (placement_leftovers(f) != 0) return "a cut-off placement was left in backups";
  auto ws = load_store(*s);
  std::string task = task_of(**ws);
  if (task != "A" && task != "B") return "unexpected workspace " + task;
  auto copies = list_copies(f.default_folder);
  if (!copies) return "listing: " + copies.error();
  for (const BackupEntry& e : *copies) {
    if (e.encrypted != lane.protect) return e.name + " is not protected as the database is";
    auto c = open_workspace_db((f.backups() / e.name).string(), false, s->key());
    if (!c) return e.name + ": " + c.error();
    auto back = load_workspace(*c);
    if (!back) return e.name + ": " + back.error();
  }
  // Keep the work of the next child small: at most three copies.
  for (std::size_t i = 3; i < copies->size(); ++i) fs::remove(f.backups() / (*copies)[i].name);
  return {};
}

// Waits until the child is overwriting the database under a hot journal, or gives up after
// `limit`.
void wait_for_hot_journal(const Folders& f, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!hot_journal(f) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::microseconds(10));
}

// One lane, in its own process and folder: prepares the store, then kills and checks.
Outcome run_lane(const Lane& lane, unsigned seed) {
  Outcome out;
  Folders f;
  {
    Store s = f.open();
    if (!load_store(s)) return {"first load"};
    if (!initialize_store(s, workspace("A"))) return {"initialize"};
    if (lane.protect && !change_protection(s, nullptr, &kFirst)) return {"protect"};
    if (lane.work == Work::restore && !backup_store(s, "manual")) return {"first copy"};
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(lane.min_ms, lane.max_ms);
  std::uniform_int_distribution<int> jitter(0, 300);
  for (int k = 0; k < lane.kills; ++k) {
    pid_t pid = fork();
    if (pid < 0) return {"fork"};
    if (pid == 0) child(f, lane);
    if (lane.aim) {
      wait_for_hot_journal(f, std::chrono::milliseconds(lane.max_ms));
      std::this_thread::sleep_for(std::chrono::microseconds(jitter(random)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return {"the child stopped by itself with " + std::to_string(WEXITSTATUS(status))};
    ++out.kills;
    if (hot_journal(f)) ++out.journal_kills;
    out.leftovers += placement_leftovers(f);
    if (std::string problem = check(f, lane); !problem.empty()) {
      out.problem = problem + " (kill " + std::to_string(k) + ")";
      return out;
    }
  }
  return out;
}

TEST(CrashSafety, KillsDuringSaveBackupRestoreAndPasswordChange) {
  const bool plain = false, protect = true;
  const Lane lanes[] = {
      {Work::save, plain, 40, 0, 40},        {Work::save, plain, 30, 0, 3000, true},
      {Work::backup, plain, 40, 0, 60},      {Work::restore, plain, 40, 0, 80},
      {Work::save, protect, 15, 0, 1500},    {Work::save, protect, 15, 0, 5000, true},
      {Work::restore, protect, 15, 0, 2000}, {Work::restore, protect, 10, 0, 5000, true},
      {Work::rekey, protect, 10, 300, 2600}, {Work::rekey, protect, 10, 300, 2600},
      {Work::rekey, protect, 10, 300, 2600}, {Work::rekey, protect, 10, 300, 2600},
      {Work::rekey, protect, 10, 300, 2600},
  };
  struct Running {
    pid_t pid;
    int out;
  };
  std::vector<Running> running;
  for (std::size_t i = 0; i < std::size(lanes); ++i) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Outcome o = run_lane(lanes[i], 1234 + static_cast<unsigned>(i));
      std::string report = std::to_string(o.kills) + " " + std::to_string(o.journal_kills) + " " +
                           std::to_string(o.leftovers) + " " + o.problem;
      (void)!write(fds[1], report.data(), report.size());
      _exit(o.problem.empty() ? 0 : 1);
    }
    close(fds[1]);
    running.push_back({pid, fds[0]});
  }
  int kills = 0, protected_kills = 0, journal_kills = 0, protected_journal_kills = 0, leftovers = 0;
  for (std::size_t i = 0; i < running.size(); ++i) {
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(running[i].out, buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    close(running[i].out);
    int status = 0;
    waitpid(running[i].pid, &status, 0);
    int k = 0, j = 0, l = 0, used = 0;
    std::sscanf(report.c_str(), "%d %d %d %n", &k, &j, &l, &used);
    kills += k;
    journal_kills += j;
    leftovers += l;
    if (lanes[i].protect) {
      protected_kills += k;
      protected_journal_kills += j;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lane " << i << ": " << report.substr(used);
  }
  std::printf(
      "%d kills (%d on a protected store), %d left a hot journal (%d protected), %d placement "
      "leftovers cleared\n",
      kills, protected_kills, journal_kills, protected_journal_kills, leftovers);
  EXPECT_GE(kills, 250);
  EXPECT_GE(protected_journal_kills, 10) << "kills aimed at a write under way must find it";
}

}  // namespace
}  // namespace sorvik::storage
