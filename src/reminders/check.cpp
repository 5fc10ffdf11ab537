#include "reminders/check.hpp"

#include <mutex>
#include <thread>


namespace sorvik::reminders {

// A keying under way on another thread; its result is taken by a later tick.
struct ReminderChecker::Pending {
  std::mutex mutex;
  std::optional<Result<sqlite::Connection>> result;
};

namespace {

void detached(std::function<void()> job) {
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::exception&) {
    // No thread now: a later tick starts the keying again.
  }
}

}  // namespace

ReminderChecker::ReminderChecker(Opener open) : ReminderChecker(std::move(open), detached) {}
ReminderChecker::ReminderChecker(Opener open, Launch launch) : open_(std::move(open)), launch_(std::move(launch)) {}
ReminderChecker::~ReminderChecker() = default;

void ReminderChecker::forget() {
  keyed_ = sqlite::Connection();
  pending_.reset();
  cache_ = Cache::unset;
  cached_at_.clear();
}

Result<void> ReminderChecker::run(sqlite::Connection& c, std::string_view minute, const DueServices& services) {
  auto fired = fire_due_reminders(c, minute, services);
  if (!fired) return unexpected(fired.error());
  if (fired->next_due) {
    cache_ = Cache::at;
    cached_at_ = *fired->next_due;
  } else {
    cache_ = Cache::nothing;
    cached_at_.clear();
  }
  return {};
}

Result<void> ReminderChecker::check(const StoreView& store, std::string_view minute, const DueServices& services) {
  // What was known belongs to the store's earlier state: a connection keyed with an old
  // password, or to a file since replaced, must not be used again.
  if (generation_ != store.generation) {
    forget();
    generation_ = store.generation;
  }
  if (!store.unlocked) return {};
  if (cache_ == Cache::nothing) return {};
  if (cache_ == Cache::at && std::string_view(cached_at_) > minute) return {};

  if (!store.password) {
    keyed_ = sqlite::Connection();
    auto c = open_(store.database.string(), nullptr);
    if (!c) return unexpected(c.error());
    return run(*c, minute, services);
  }
  if (!keyed_) {
    if (!pending_) {
      // Keying takes a good part of a second: never on the event loop.
      auto pending = std::make_shared<Pending>();
      pending_ = pending;
      launch_([pending, open = open_, path = store.database.string(), password = WipingBuffer(*store.password)] {
        auto c = open(path, &password);
        std::lock_guard lock(pending->mutex);
        pending->result = std::move(c);
      });
      return {};
    }
    std::optional<Result<sqlite::Connection>> result;
    {
      std::lock_guard lock(pending_->mutex);
      result.swap(pending_->result);
    }
    if (!result) return {};
    pending_.reset();
    if (!*result) return unexpected(result->error());
    keyed_ = std::move(**result);
  }
  return run(keyed_, minute, services);
}

}  // namespace sorvik::reminders
