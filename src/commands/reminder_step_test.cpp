#include "commands/reminder_step.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>

#include "commands/test_shell.hpp"
#include "host/desktop.hpp"
#include "sqlite/sqlite.hpp"
#include "storage/schema.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {
namespace {

using testing::TestShell;

// A database file of the current version made by the storage's own scripts.
class StoreFile {
 public:
  StoreFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvik-step-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    path = (folder_ / std::string(storage::kDatabaseFileName)).string();
    auto c = sqlite::Connection::open(path, sqlite::Access::create);
    EXPECT_TRUE(c.has_value());
    conn = std::move(*c);
    exec(storage::kCreationScript);
    for (const auto& step : storage::upgrade_steps()) exec(step.batch);
    exec(R"(INSERT INTO workspace(id,current_board,design,personal) VALUES(1,0,
         '{"light":true,"compact":false,"covers":false,"key":"#8062ee","hidden":false}','{}'))");
  }
  ~StoreFile() {
    conn.close();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  void exec(std::string_view sql) {
    auto r = conn.exec(sql);
    ASSERT_TRUE(r.has_value()) << r.error();
  }
  std::string path;
  sqlite::Connection conn;

 private:
  std::filesystem::path folder_;
};

struct StepTest : ::testing::Test {
  TestShell shell;
  StoreFile file;
  host::Desktop& desktop = shell.states().get<host::Desktop>();
  ReminderWork& work = shell.states().get<ReminderWork>();
  storage::StoreSlot& slot = shell.states().get<storage::StoreSlot>();
  std::vector<std::string> notices;
  bool accept = true;
  bool main_window = true;
  int views = 0;

  void SetUp() override {
    desktop.notify = [this](const std::string& t, const std::string& b, bool) {
      if (accept) notices.push_back(t + "|" + b);
      return accept;
    };
    desktop.has_window = [this](std::string_view l) { return main_window && l == "main"; };
    work.view = [this](storage::Store&) -> std::optional<reminders::StoreView> {
      ++views;
      return reminders::StoreView{true, 1, file.path, nullptr};
    };
    // The step only hands the store to `view`, which here ignores it.
    static int stand_in = 0;
    slot.store = std::shared_ptr<storage::Store>(reinterpret_cast<storage::Store*>(&stand_in), [](storage::Store*) {});
    file.exec("INSERT INTO personal_alarms(id,name,at,sent) VALUES('p1','Позвонить','2000-01-01T09:00',0)");
  }
};

TEST_F(StepTest, FiresWhatIsDue) {
  reminder_step(shell);
  EXPECT_EQ(views, 1);
  EXPECT_EQ(notices, std::vector<std::string>{"Sorvik · Напоминание|Позвонить"});
  EXPECT_TRUE(shell.events.empty());
  // Nothing pending any more: the next tick does not read the database.
  reminder_step(shell);
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(StepTest, SkipsWithoutTouchingTheStore) {
  {
    std::lock_guard busy(slot.lock);  // a storage request holds the store
    reminder_step(shell);
  }
  slot.poisoned = true;
  reminder_step(shell);
  slot.poisoned = false;
  main_window = false;
  reminder_step(shell);
  main_window = true;
  auto store = std::move(slot.store);
  reminder_step(shell);
  EXPECT_EQ(views, 0);
  EXPECT_TRUE(notices.empty());
  slot.store = std::move(store);
  reminder_step(shell);
  EXPECT_EQ(views, 1);
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(StepTest, AFailureIsToldToEveryWindowAndRetried) {
  accept = false;
  reminder_step(shell);
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].label, "*");
  EXPECT_EQ(shell.events[0].name, "reminder-error");
  EXPECT_EQ(shell.events[0].payload, "\"Linux не приняла уведомление Sorvik\"");
  accept = true;
  reminder_step(shell);
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(shell.events.size(), 1u);
}

TEST_F(StepTest, RepeatRulesOfTheStore) {
  file.exec(R"(UPDATE personal_alarms SET recurrence='{"kind":"daily","step":1,"until":null}')");
  reminder_step(shell);
  ASSERT_EQ(notices.size(), 1u);
  auto st = file.conn.prepare("SELECT sent,next_at FROM personal_alarms WHERE id='p1'");
  ASSERT_TRUE(st && st->step_row());
  EXPECT_EQ(st->integer(0), 1);
  // The next day at the same time, after now.
  std::string next(st->text(1));
  EXPECT_EQ(next.size(), 16u) << next;
  EXPECT_EQ(next.substr(10), "T09:00");
  EXPECT_GT(next, "2026-01-01");
}

}  // namespace
}  // namespace sorvik::commands
