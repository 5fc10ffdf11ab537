/*
 * Calls reminder_step with fixed minutes on a real store and compares the notices and
 * "reminder-error" events it leaves. SetUp connects the desktop, opens the store into the shell's
 * slot and saves one reminder for 2026-12-25T09:00. A test then moves time by passing another
 * minute, and saves again when it needs other reminders. The desktop's answers and the slot's
 * state decide whether a step fires, fails or is skipped.
 */
#include "commands/reminder_step.hpp"

#include <gtest/gtest.h>

#include "commands/test_shell.hpp"
#include "host/desktop.hpp"
#include "storage/protection.hpp"
#include "storage/rotation.hpp"
#include "storage/slot.hpp"
#include "storage/store_testing.hpp"

namespace sorvik::commands {
namespace {

using testing::TestShell;

// A store of the real storage, with one personal reminder, in the slot of a test shell whose
// desktop records its notices.
struct StepTest : ::testing::Test {
  TestShell shell;
  storage::testing::Folders folders;
  // These references point into shell's states, so `shell` must stay declared above them: members
  // are initialised in the order of declaration.
  host::Desktop& desktop = shell.states().get<host::Desktop>();
  storage::StoreSlot& slot = shell.states().get<storage::StoreSlot>();
  std::vector<std::string> notices;
  // Both flags are read at each callback, so a test can change them between two steps.
  bool accept = true;
  bool main_window = true;

  void SetUp() override {
    desktop.notify = [this](const std::string& t, const std::string& b, bool) {
      if (accept) notices.push_back(t + "|" + b);
      return accept;
    };
    desktop.has_window = [this](std::string_view l) { return main_window && l == "main"; };
    slot.store = folders.open();
    save(R"([{"id":"p1","name":"Позвонить","at":"2026-12-25T09:00"}])");
  }

  // The workspace of the storage tests with these personal reminders, saved and loaded again.
  void save(const std::string& reminders) {
    std::string text = storage::testing::workspace_json("Задача");
    // 14 is the length of `"reminders":[]`, so exactly the empty list is swapped for the given
    // one. rfind takes the last match in the text; if there were none, replace would throw.
    text.replace(text.rfind(R"("reminders":[])"), 14, R"("reminders":)" + reminders);
    auto v = json::parse(text);
    ASSERT_TRUE(static_cast<bool>(v));
    auto ws = json::read_value<Workspace>(*v);
    ASSERT_TRUE(static_cast<bool>(ws)) << ws.error();
    storage::Store& s = *slot.store;
    // A store that is not loaded yet has to be initialised first; a loaded one is saved over.
    auto r = s.loaded ? storage::save_store(s, *ws) : storage::initialize_store(s, *ws);
    ASSERT_TRUE(r.has_value()) << r.error();
    auto loaded = storage::load_store(s);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
  }
};

// The reminder fires at its own minute, not at 08:59 and not again at 09:01. The second save still
// lists p1, so the single new notice at 09:30 also shows that a fired reminder stays fired across
// a save.
TEST_F(StepTest, FiresWhatIsDueOnceAndSkipsUntilTheStoreChanges) {
  reminder_step(shell, "2026-12-25T08:59");
  EXPECT_TRUE(notices.empty());
  reminder_step(shell, "2026-12-25T09:00");
  EXPECT_EQ(notices, std::vector<std::string>{"Sorvik · Напоминание|Позвонить"});
  reminder_step(shell, "2026-12-25T09:01");
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_TRUE(shell.events.empty());
  // A save with a new reminder: the store looks again.
  save(R"([{"id":"p1","name":"Позвонить","at":"2026-12-25T09:00"},{"id":"p2","name":"Ещё","at":"2026-12-25T09:30"}])");
  reminder_step(shell, "2026-12-25T09:30");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1], "Sorvik · Напоминание|Ещё");
}

// Every skipped step uses the minute at which p1 is due, so a step that went through would leave a
// notice. The last call, with all obstacles gone, shows that the reminder was not used up
// meanwhile.
TEST_F(StepTest, SkipsWithoutTouchingTheStore) {
  {
    std::lock_guard busy(slot.lock);  // a storage request holds the store
    reminder_step(shell, "2026-12-25T09:00");
  }
  slot.poisoned = true;
  reminder_step(shell, "2026-12-25T09:00");
  slot.poisoned = false;
  main_window = false;
  reminder_step(shell, "2026-12-25T09:00");
  main_window = true;
  EXPECT_TRUE(notices.empty());
  reminder_step(shell, "2026-12-25T09:00");
  EXPECT_EQ(notices.size(), 1u);
}

// The desktop's refusal comes back through show_notice and the firing to the step, which sends it
// out. The reminder stays due, so the same minute fires it once the desktop accepts, and no second
// event follows.
TEST_F(StepTest, AFailureIsToldToEveryWindowAndRetried) {
  accept = false;
  reminder_step(shell, "2026-12-25T09:00");
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].label, "*");
  EXPECT_EQ(shell.events[0].name, "reminder-error");
  EXPECT_EQ(shell.events[0].payload, "\"Linux не принял уведомление Sorvik\"");
  accept = true;
  reminder_step(shell, "2026-12-25T09:00");
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(shell.events.size(), 1u);
}

// Fired at 07:00 on the 25th, the reminder moves to 07:00 on the 26th. The step at 23:59 finds
// nothing, so three steps give two notices.
TEST_F(StepTest, RepeatingReminderMovesOnByTheStoresRule) {
  save(R"([{"id":"p1","name":"Зарядка","at":"2026-12-25T07:00","repeat":{"kind":"daily","step":1,"until":null}}])");
  reminder_step(shell, "2026-12-25T07:00");
  reminder_step(shell, "2026-12-25T23:59");
  reminder_step(shell, "2026-12-26T07:00");
  EXPECT_EQ(notices, (std::vector<std::string>{"Sorvik · Напоминание|Зарядка", "Sorvik · Напоминание|Зарядка"}));
}

// The step is given no password: it works on the store's open connection, which must stay usable
// after protection is turned on and after the password changes.
TEST_F(StepTest, KeyedStoreBeforeAndAfterAPasswordChange) {
  storage::Store& s = *slot.store;
  WipingBuffer first("a long first password"), second("a long second password");
  auto on = storage::change_protection(s, nullptr, &first);
  ASSERT_TRUE(on.has_value()) << on.error();
  save(R"([{"id":"p1","name":"Позвонить","at":"2026-12-25T09:00"}])");
  reminder_step(shell, "2026-12-25T09:00");
  EXPECT_EQ(notices.size(), 1u);
  auto changed = storage::change_password(s, first, second, {}, [](std::uint64_t, std::uint64_t) {});
  ASSERT_TRUE(changed.has_value()) << changed.error();
  save(
      R"([{"id":"p1","name":"Позвонить","at":"2026-12-25T09:00"},{"id":"p2","name":"Потом","at":"2026-12-25T10:00"}])");
  reminder_step(shell, "2026-12-25T10:00");
  // Checked before the notices, so a failed step reports its own error text. events[0] is read
  // only when the assertion fails, and then there is at least one event.
  ASSERT_TRUE(shell.events.empty()) << shell.events[0].payload;
  EXPECT_EQ(notices.back(), "Sorvik · Напоминание|Потом");
}

}  // namespace
}  // namespace sorvik::commands
