// The reminder check of each tick: skips the database until the earliest pending reminder is
// due, and keeps one keyed connection from tick to tick for as long as the store's state holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "reminders/due.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::reminders {

// What the check needs to know of the open store at this tick.
struct StoreView {
  // Read and, when protected, with its password held.
  bool unlocked = false;
  // Changes whenever the store resets what it knows of reminders: a load, save or restore of
  // the workspace, a password or protection change, a switch of location.
  std::uint64_t generation = 0;
  std::filesystem::path database;
  const WipingBuffer* password = nullptr;  // none for a database without encryption
};

class ReminderChecker {
 public:
  using Opener = std::function<Result<sqlite::Connection>(const std::string& path, const WipingBuffer* password)>;
  // Runs a job off the calling thread.
  using Launch = std::function<void(std::function<void()>)>;

  // `open` opens the workspace database, keyed when a password is given; each keying runs on a
  // detached thread of its own.
  explicit ReminderChecker(Opener open);
  ReminderChecker(Opener open, Launch launch);
  ~ReminderChecker();
  ReminderChecker(const ReminderChecker&) = delete;
  ReminderChecker& operator=(const ReminderChecker&) = delete;

  // One tick. Nothing to do (store not unlocked, nothing pending yet, the first keying still
  // under way) is success. The cache takes a run's next-due time only when the run succeeds.
  Result<void> check(const StoreView& store, std::string_view minute, const DueServices& services);

  enum class Cache : std::uint8_t { unset, nothing, at };
  Cache cache() const { return cache_; }
  const std::string& cached_at() const { return cached_at_; }
  bool holds_connection() const { return static_cast<bool>(keyed_); }
  bool keying() const { return pending_ != nullptr; }

 private:
  struct Pending;
  void forget();
  Result<void> run(sqlite::Connection& c, std::string_view minute, const DueServices& services);

  Opener open_;
  Launch launch_;
  std::optional<std::uint64_t> generation_;
  Cache cache_ = Cache::unset;
  std::string cached_at_;
  sqlite::Connection keyed_;
  std::shared_ptr<Pending> pending_;
};

}  // namespace sorvik::reminders
