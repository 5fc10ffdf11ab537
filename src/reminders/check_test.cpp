/*
 * Drives ReminderChecker one tick at a time against a real ReminderDb file, with every outside
 * effect recorded by the Checker fixture. Opens go to `opened_with`, accepted notices to `shown`,
 * and background work waits in `jobs` until run_jobs(), so a test decides when a keying ends. An
 * unkeyed store is read within the tick itself. A keyed store needs a tick to queue the keying,
 * run_jobs(), then another tick that fires. A new `generation` in the StoreView is how the checker
 * learns that the store has changed.
 */
#include "reminders/check.hpp"

#include <gtest/gtest.h>

#include "reminders/testing_db.hpp"

namespace sorvik::reminders {
namespace {

using testing::ReminderDb;

// The callbacks that make() and services() hand out capture `this`, so a checker must not outlive
// its fixture.
class Checker : public ::testing::Test {
 protected:
  std::vector<Notice> shown;
  // While set, show_notice fails with this text, and the same text must come back as the error of
  // the tick.
  std::optional<std::string> refuse;
  std::vector<std::string> opened_with;  // the password of each open, "-" for none
  std::vector<std::function<void()>> jobs;

  ReminderChecker make() {
    return ReminderChecker(
        [this](const std::string& path, const WipingBuffer* password) {
          // Recorded before the open is tried, so failed opens count too. The password is copied
          // to a string because only a pointer to the buffer arrives.
          opened_with.push_back(password ? std::string(password->view()) : "-");
          return testing::open_database(path, password);
        },
        [this](std::function<void()> job) { jobs.push_back(std::move(job)); });
  }
  DueServices services() {
    DueServices s;
    s.in_quiet_hours = [](std::string_view, const Alerts&) { return false; };
    s.show_notice = [this](const Notice& n) -> Result<void> {
      if (refuse) return unexpected(*refuse);
      shown.push_back(n);
      return {};
    };
    s.next_occurrence = [](const Recurrence&, std::string_view, std::string_view) -> Result<std::optional<std::string>> {
      return std::optional<std::string>();
    };
    return s;
  }
  void run_jobs() {
    // The queue is emptied before any job runs, so a job that posts another adds to the new queue
    // and not to the vector being walked.
    auto pending = std::move(jobs);
    jobs.clear();
    for (auto& j : pending) j();
  }
  // Folds the result into one string, so a failed expectation prints the error text itself.
  std::string tick(ReminderChecker& c, const StoreView& store, std::string_view minute) {
    auto r = c.check(store, minute, services());
    return r ? "ok" : r.error();
  }
};

TEST_F(Checker, SkipsTheDatabaseUntilTheNextDueTime) {
  ReminderDb db(false);
  // The times are compared as text with the tick's minute. At 08:00 this reminder is still ahead,
  // which is what fills the cache with 09:00.
  db.personal("p1", "Первое", "2026-12-25T09:00");
  ReminderChecker c = make();
  StoreView store{false, 1, db.path(), nullptr};

  EXPECT_EQ(tick(c, store, "2026-12-25T08:00"), "ok");  // not unlocked yet
  EXPECT_TRUE(opened_with.empty());
  store.unlocked = true;
  EXPECT_EQ(tick(c, store, "2026-12-25T08:00"), "ok");
  EXPECT_EQ(c.cache(), ReminderChecker::Cache::at);
  EXPECT_EQ(c.cached_at(), "2026-12-25T09:00");
  EXPECT_EQ(opened_with, std::vector<std::string>{"-"});

  // Written behind the store's back: the cache says there is nothing to look at yet.
  db.personal("p0", "Сразу", "2026-12-25T08:00");
  EXPECT_EQ(tick(c, store, "2026-12-25T08:59"), "ok");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(opened_with.size(), 1u);

  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  // One notice for both: p1, and p0 that waited behind the cached time since 08:00.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Sorvik · Напоминания (2)");
  EXPECT_EQ(c.cache(), ReminderChecker::Cache::nothing);

  // Nothing pending: no more reads until the store changes.
  db.personal("p2", "Потом", "2026-12-25T09:10");
  EXPECT_EQ(tick(c, store, "2026-12-25T10:00"), "ok");
  EXPECT_EQ(opened_with.size(), 2u);
  // The same minute as the tick before, so the new generation alone causes the third open, which
  // finds p2 from 09:10.
  store.generation = 2;  // the workspace was saved
  EXPECT_EQ(tick(c, store, "2026-12-25T10:00"), "ok");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(opened_with.size(), 3u);
}

TEST_F(Checker, AFailedRunKeepsTheCacheAndRetries) {
  ReminderDb db(false);
  db.personal("p1", "Первое", "2026-12-25T09:00");
  ReminderChecker c = make();
  StoreView store{true, 1, db.path(), nullptr};
  refuse = "Linux не приняла уведомление Sorvik";
  // The refusal comes before any reminder is marked, so p1 stays unsent. The cache stays unset as
  // well; had it advanced, the next tick would skip the database and the reminder would be lost.
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), *refuse);
  EXPECT_EQ(c.cache(), ReminderChecker::Cache::unset);
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), *refuse);
  refuse.reset();
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  EXPECT_EQ(shown.size(), 1u);
  // Sent, with no next time because the reminder has no repeat rule.
  EXPECT_EQ(db.personal_state("p1"), "1/null");
}

TEST_F(Checker, KeysOnceOffTheTickAndKeepsTheConnection) {
  ReminderDb db;
  db.personal("p1", "Первое", "2026-12-25T09:00");
  // Due a minute after p1, so a second firing has to happen and must not open the database again.
  db.personal("p2", "Второе", "2026-12-25T09:01");
  WipingBuffer password = db.password();
  ReminderChecker c = make();
  StoreView store{true, 1, db.path(), &password};

  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  EXPECT_TRUE(c.keying());
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(opened_with.empty());  // nothing keyed on this thread
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  EXPECT_EQ(jobs.size(), 1u);  // one keying at a time
  run_jobs();
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  EXPECT_TRUE(c.holds_connection());
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(tick(c, store, "2026-12-25T09:01"), "ok");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(opened_with, std::vector<std::string>{std::string(testing::kPassword)});
}

TEST_F(Checker, APasswordChangeDropsTheConnection) {
  ReminderDb db;
  db.personal("p1", "Первое", "2026-12-25T09:00");
  db.personal("p2", "Второе", "2026-12-25T09:05");
  WipingBuffer password = db.password();
  ReminderChecker c = make();
  StoreView store{true, 1, db.path(), &password};
  tick(c, store, "2026-12-25T09:00");
  run_jobs();
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  ASSERT_TRUE(c.holds_connection());

  // The store changes the password and resets its cache.
  const std::string changed = "another long password";
  // Rekeyed through the fixture's own connection. The checker still holds one that was opened with
  // the old password.
  db.exec("PRAGMA rekey='" + changed + "'");
  WipingBuffer new_password(changed);
  store.password = &new_password;
  store.generation = 2;
  // p2 is due now, yet this tick only drops the old connection and queues a keying; the notice
  // comes after run_jobs().
  EXPECT_EQ(tick(c, store, "2026-12-25T09:05"), "ok");
  EXPECT_FALSE(c.holds_connection());
  EXPECT_EQ(c.cache(), ReminderChecker::Cache::unset);
  run_jobs();
  EXPECT_EQ(tick(c, store, "2026-12-25T09:05"), "ok");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(opened_with, (std::vector<std::string>{std::string(testing::kPassword), changed}));
}

TEST_F(Checker, AFailedKeyingIsReportedAndTriedAgain) {
  ReminderDb db;
  db.personal("p1", "Первое", "2026-12-25T09:00");
  WipingBuffer wrong("not the password at all");
  ReminderChecker c = make();
  StoreView store{true, 1, db.path(), &wrong};
  tick(c, store, "2026-12-25T09:00");
  run_jobs();
  // The job's error has no caller to return to, so the next tick reports it.
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), std::string(testing::kWrongKey));
  EXPECT_FALSE(c.keying());
  // Reported only once: this tick starts over with a second job, which is left waiting so that the
  // store can change under it.
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  EXPECT_EQ(jobs.size(), 1u);

  // A keying that finishes after the store changed is dropped unused.
  WipingBuffer right = db.password();
  store.password = &right;
  store.generation = 2;
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");  // starts a new keying
  run_jobs();                                           // the old one and the new one
  EXPECT_EQ(tick(c, store, "2026-12-25T09:00"), "ok");
  // Exactly one notice, so the outdated keying neither fired nor got in the way of the new one.
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace sorvik::reminders
