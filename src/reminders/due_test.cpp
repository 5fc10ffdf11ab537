/*
 * Checks the reminder run at three levels: rewrite_date alone, compose_notice on hand-made
 * settings and reminders, and fire_due_reminders on a real database. The helpers build settings as
 * JSON text and read them through the same reader as the program, so the expected payloads can
 * reuse that very text. The FireDue fixture collects notices and can refuse them. Its tests then
 * compare three things: the returned Fired, the notices shown and the sent marks left in the
 * tables.
 */
#include "reminders/due.hpp"

#include <gtest/gtest.h>

#include <map>

#include "json/record.hpp"
#include "reminders/testing_db.hpp"

namespace sorvik::reminders {
namespace {

using testing::ReminderDb;

// Returns a value, so it cannot use ASSERT, which needs a void function. Bad JSON is recorded as a
// failure and the test goes on with default settings.
Design design_of(std::string_view json_text) {
  auto d = json::read_text<Design>(json_text);
  if (!d) {
    ADD_FAILURE() << d.error();
    return Design{};
  }
  return *d;
}

// `more` is pasted in as it stands and must bring its own leading comma, as in `,"theme":"sepia"`.
std::string with_alerts(const std::string& alerts, const std::string& more = {}) {
  return R"({"light":false,"compact":false,"covers":false,"key":"#8062ee","hidden":false)" + more + R"(,"alerts":)" +
         alerts + "}";
}

// `quiet`, when given, replaces the three fields "quiet", "from" and "to" together. The order of
// fields matters: MascotPayload compares this text with what the program writes back from the
// parsed alerts.
std::string alerts(const std::string& mode, bool private_ = false, bool sound = true, const std::string& quiet = {}) {
  return R"({"mode":")" + mode + R"(","sound":)" + (sound ? "true" : "false") + R"(,"animation":false,"private":)" +
         (private_ ? "true" : "false") + R"(,"showPet":true,)" +
         (quiet.empty() ? R"("quiet":false,"from":"22:00","to":"08:00")" : quiet) + "}";
}

// Carries a board uid, which is what makes is_task() true; the personal reminder below has none.
DueReminder task_reminder(std::string time = "09:30") {
  return {"t1", "2026-12-25T09:00", "Отчёт", std::string("b-uid"), "Работа", "2026-12-25", std::move(time)};
}
DueReminder personal_reminder() { return {"p1", "2026-12-25T09:00", "Позвонить маме", std::nullopt, "", "", ""}; }

// Nothing is checked to be a date. Pieces are only turned round, so text without hyphens stays the
// same and an empty piece keeps its place between two dots.
TEST(RewriteDate, PiecesReversed) {
  const std::pair<const char*, const char*> cases[] = {
      {"2026-03-07", "07.03.2026"}, {"2026-12-25", "25.12.2026"}, {"", ""},
      {"20260307", "20260307"},     {"a-b-c-d", "d.c.b.a"},       {"2026--07", "07..2026"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(rewrite_date(in), out) << in;
}

// Covers one against several and open against private. A private notice hides the body in both
// cases, while the title keeps the count.
TEST(ComposeNotice, TitlesAndBodies) {
  Design plain = design_of(R"({"light":true,"compact":false,"covers":false,"key":"#8062ee","hidden":false})");
  Design hidden = design_of(with_alerts(alerts("windows", true)));
  struct Case {
    const char* what;
    // A reference, so the settings must be declared before the table and live as long as it does.
    const Design& design;
    DueReminder first;
    std::uint32_t count;
    const char* title;
    const char* body;
  } cases[] = {
      {"a task", plain, task_reminder(), 1, "Sorvik · Напоминание", "Отчёт\nРабота · 25.12.2026 09:30"},
      {"a task without a due time", plain, task_reminder(""), 1, "Sorvik · Напоминание", "Отчёт\nРабота · 25.12.2026 "},
      {"a personal reminder", plain, personal_reminder(), 1, "Sorvik · Напоминание", "Позвонить маме"},
      {"three", plain, task_reminder(), 3, "Sorvik · Напоминания (3)",
       "Откройте раздел «Напоминания», чтобы посмотреть список."},
      {"private", hidden, task_reminder(), 1, "Sorvik · Напоминание", "Откройте Sorvik, чтобы посмотреть напоминание."},
      {"private, several", hidden, task_reminder(), 12, "Sorvik · Напоминания (12)",
       "Откройте Sorvik, чтобы посмотреть напоминание."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = compose_notice(c.design, std::nullopt, c.first, c.count, "2026-12-25T09:00");
    ASSERT_TRUE(n.has_value()) << n.error();
    EXPECT_EQ(n->title, c.title);
    EXPECT_EQ(n->body, c.body);
    // Neither of the settings asks for the mascot, so no payload may be made.
    EXPECT_FALSE(n->preview);
  }
}

TEST(ComposeNotice, MascotPayload) {
  const std::string minute = "2026-12-25T09:00";
  std::string options = alerts("kest");
  // The spaces in the look are there on purpose: it is parsed and written again, so the payload
  // below has it without them.
  auto n = compose_notice(design_of(with_alerts(options)), R"({"hat": "red", "size": 2})", task_reminder(), 2, minute);
  ASSERT_TRUE(n.has_value()) << n.error();
  // The count is 2, yet the event describes only the first reminder. The theme is "dark" because
  // these settings have no theme and `light` is false.
  EXPECT_EQ(
      *n->preview,
      R"({"look":{"hat":"red","size":2},"options":)" + options +
          R"(,"theme":"dark","count":2,"event":{"id":"t1","at":"2026-12-25T09:00","board":"b-uid","title":"Отчёт",)"
          R"("boardName":"Работа","due":"2026-12-25","time":"09:30"},"minute":"2026-12-25T09:00"})");

  // Private: the event keeps only its id, time and board; the stored theme wins over `light`.
  std::string hidden = alerts("kest", true);
  n = compose_notice(design_of(with_alerts(hidden, R"(,"theme":"sepia")")), std::nullopt, personal_reminder(), 1,
                     minute);
  ASSERT_TRUE(n.has_value()) << n.error();
  EXPECT_EQ(*n->preview, R"({"look":null,"options":)" + hidden +
                             R"(,"theme":"sepia","count":1,"event":{"id":"p1","at":"2026-12-25T09:00","board":null},)"
                             R"("minute":"2026-12-25T09:00"})");

  // The stored look is the only broken part here, and it is enough to fail the notice.
  auto bad = compose_notice(design_of(with_alerts(options)), "{not json", task_reminder(), 1, minute);
  EXPECT_FALSE(bad.has_value());
}

// Sound follows the kind of the first reminder: a task uses the "task" tone and a personal one the
// "reminder" tone, both at the stored volume of 60. Without stored sounds the result is the system
// tone at 80, and with sound off it is an empty choice.
TEST(ComposeNotice, Sound) {
  std::string sounds =
      R"({"base":"bell","volume":60,"task":"drop","reminder":"pond","calendar":null,"focus":null,"favorites":[],"custom":null,"filename":null})";
  std::string with_sounds =
      R"({"mode":"windows","sound":true,"sounds":)" + sounds +
      R"(,"animation":false,"private":false,"showPet":true,"quiet":false,"from":"22:00","to":"08:00"})";
  struct Case {
    const char* what;
    std::string design;
    DueReminder first;
    SoundChoice want;
  } cases[] = {
      {"no alerts: the beep",
       R"({"light":true,"compact":false,"covers":false,"key":"#8062ee","hidden":false})",
       task_reminder(),
       {Tone::system, 80, {}}},
      {"sound off", with_alerts(alerts("windows", false, false)), task_reminder(), {}},
      {"alerts without sounds", with_alerts(alerts("windows")), personal_reminder(), {Tone::system, 80, {}}},
      {"a task's tone", with_alerts(with_sounds), task_reminder(), {Tone::drop, 60, {}}},
      {"a reminder's tone", with_alerts(with_sounds), personal_reminder(), {Tone::pond, 60, {}}},
  };
  for (const Case& c : cases) {
    auto n = compose_notice(design_of(c.design), std::nullopt, c.first, 1, "2026-12-25T09:00");
    ASSERT_TRUE(n.has_value()) << c.what;
    EXPECT_EQ(n->sound, c.want) << c.what;
  }
}

// The notices shown; repeat rules and quiet hours are the real ones.
class FireDue : public ::testing::Test {
 protected:
  ReminderDb db;
  std::vector<Notice> shown;
  // While set, show_notice fails with this text and `shown` does not grow.
  std::optional<std::string> refuse_notice;

  DueServices services() {
    DueServices s;
    s.show_notice = [this](const Notice& n) -> Result<void> {
      if (refuse_notice) return unexpected(*refuse_notice);
      shown.push_back(n);
      return {};
    };
    return s;
  }
  // Runs on the fixture's own connection, so the transaction it leaves behind can be looked at
  // afterwards.
  Result<Fired> fire(std::string_view minute) { return fire_due_reminders(db.conn, minute, services()); }
  // For runs that must succeed. It also checks that no transaction is left open, whichever way the
  // run ended.
  Fired fired(std::string_view minute) {
    auto r = fire(minute);
    // gtest evaluates the streamed text only when the check fails, so error() is not asked of a
    // good result.
    EXPECT_TRUE(r.has_value()) << r.error();
    EXPECT_FALSE(db.conn.in_transaction());
    // A count of 99 matches no expectation here, so the comparison fails too, without reading a
    // value that is not there.
    return r ? *r : Fired{99, {}};
  }

  // The least a task needs to be selected: kDueQuery joins it to its board and its lane, and the
  // schema demands the lane as well.
  void one_board() {
    db.board(0, "Работа", "b-uid");
    db.lane(0, 0);
  }
};

TEST_F(FireDue, DueAtItsMinuteAndNotBefore) {
  one_board();
  db.task(0, 0, "t1", 0, "Отчёт", "2026-12-25", "09:30", "2026-12-25T09:00");
  db.task(0, 1, "t2", 0, "Позже", "2026-12-25", "10:00", "2026-12-25T09:01");

  // A minute early nothing fires, and the time of the first reminder comes back as the next one.
  EXPECT_EQ(fired("2026-12-25T08:59"), (Fired{0, "2026-12-25T09:00"}));
  EXPECT_TRUE(shown.empty());
  // t1 fires at its very minute, while t2, one minute later, ends the reading and becomes
  // next_due.
  EXPECT_EQ(fired("2026-12-25T09:00"), (Fired{1, "2026-12-25T09:01"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Sorvik · Напоминание");
  EXPECT_EQ(shown[0].body, "Отчёт\nРабота · 25.12.2026 09:30");
  EXPECT_EQ(shown[0].sound, (SoundChoice{Tone::system, 80, {}}));
  EXPECT_EQ(db.alarm(0, "t1"), "1");
  EXPECT_EQ(db.alarm(0, "t2"), "0");
  // Sent reminders are not selected again.
  EXPECT_EQ(fired("2026-12-25T09:00"), (Fired{0, "2026-12-25T09:01"}));
  // Four minutes late for t2: a reminder whose minute was missed still fires at the next run.
  EXPECT_EQ(fired("2026-12-25T09:05"), (Fired{1, std::nullopt}));
  EXPECT_EQ(fired("2026-12-25T09:06"), (Fired{0, std::nullopt}));
}

TEST_F(FireDue, SeveralDueGiveOneNoticeAndEachIsMarked) {
  one_board();
  // Three different times, all reached by 09:00, from both tables: t1 at 08:00, p1 at 08:30 and t2
  // at 09:00.
  db.task(0, 0, "t1", 0, "Первая", "2026-12-25", "09:30", "2026-12-25T08:00");
  db.task(0, 1, "t2", 0, "Вторая", "2026-12-25", "09:30", "2026-12-25T09:00");
  db.personal("p1", "Личное", "2026-12-25T08:30");
  EXPECT_EQ(fired("2026-12-25T09:00"), (Fired{3, std::nullopt}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Sorvik · Напоминания (3)");
  EXPECT_EQ(shown[0].body, "Откройте раздел «Напоминания», чтобы посмотреть список.");
  EXPECT_EQ(db.alarm(0, "t1"), "1");
  EXPECT_EQ(db.alarm(0, "t2"), "1");
  EXPECT_EQ(db.personal_state("p1"), "1/null");
}

// Each task breaks one condition of kDueQuery and meets the others, so a condition that got lost
// would show up as a count above zero.
TEST_F(FireDue, TasksThatAreNotLiveNeverFire) {
  db.board(0, "Работа", "b0");
  db.lane(0, 0);
  db.lane(0, 1, "done");
  db.lane(0, 2, "doing", true);
  db.board(1, "Корзина", "b1", true);
  db.lane(1, 0);
  const std::string at = "2026-12-25T09:00";
  db.task(0, 0, "in-bin", 0, "a", "2026-12-25", "09:00", at, true);
  db.task(0, 1, "done", 1, "b", "2026-12-25", "09:00", at);
  db.task(0, 2, "lane-in-bin", 2, "c", "2026-12-25", "09:00", at);
  db.task(1, 0, "board-in-bin", 0, "d", "2026-12-25", "09:00", at);
  db.task(0, 3, "no-due", 0, "e", "", "09:00", at);
  // The alarm says 09:00 but the task's details say 10:00, so the alarm is out of date and must
  // not fire.
  db.task(0, 4, "other-time", 0, "f", "2026-12-25", "09:00", at, false, "2026-12-25T10:00");
  // Three hours past every alarm. There is no next time either, as rows that are filtered out do
  // not count as ahead.
  EXPECT_EQ(fired("2026-12-25T12:00"), (Fired{0, std::nullopt}));
  EXPECT_TRUE(shown.empty());
}

TEST_F(FireDue, QuietHours) {
  // The hours run over midnight: 23:15 and 07:59 are both quiet, and 08:00, the end itself, is
  // not.
  db.design(with_alerts(alerts("windows", false, true, R"("quiet":true,"from":"22:00","to":"08:00")")));
  one_board();
  db.task(0, 0, "t1", 0, "Ночью", "2026-12-25", "23:15", "2026-12-25T23:15");
  EXPECT_EQ(fired("2026-12-25T23:15"), (Fired{0, "2026-12-25T23:15"}));
  // The answer is the minute asked about, not the alarm's 23:15, so the caller tries again minute
  // by minute.
  EXPECT_EQ(fired("2026-12-26T07:59"), (Fired{0, "2026-12-26T07:59"}));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(db.alarm(0, "t1"), "0");
  // The alarm from the evening before fires now, since it was never marked.
  EXPECT_EQ(fired("2026-12-26T08:00"), (Fired{1, std::nullopt}));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(db.alarm(0, "t1"), "1");
}

TEST_F(FireDue, EqualQuietBoundsAreQuietAllDay) {
  db.design(with_alerts(alerts("windows", false, true, R"("quiet":true,"from":"12:00","to":"12:00")")));
  db.personal("p1", "Личное", "2026-12-25T08:30");
  // One minute before the common bound, one on it and one after it.
  for (const char* minute : {"2026-12-25T08:30", "2026-12-25T12:00", "2026-12-25T23:59"})
    EXPECT_EQ(fired(minute), (Fired{0, minute}));
  EXPECT_TRUE(shown.empty());
}

TEST_F(FireDue, NoticesOffOrInsideOnly) {
  db.personal("p1", "Личное", "2026-12-25T08:30");
  // Two ways to get no notice: notifications turned off, and alerts shown only inside the program.
  for (const std::string& d :
       {std::string(
            R"({"notifications":false,"light":true,"compact":false,"covers":false,"key":"#8062ee","hidden":false})"),
        with_alerts(alerts("inside"))}) {
    db.design(d);
    // p1 is overdue, yet no next time is given, because the run ends before it reads any reminder.
    EXPECT_EQ(fired("2026-12-25T09:00"), (Fired{0, std::nullopt})) << d;
  }
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(db.personal_state("p1"), "0/null");
}

TEST_F(FireDue, PrivateNoticeAndMascotPayload) {
  // The second argument is the whole `personal` column; the run takes only its "kest" part as the
  // look.
  db.design(with_alerts(alerts("kest", true)), R"({"kest":{"hat":"red"}})");
  one_board();
  db.task(0, 0, "t1", 0, "Отчёт", "2026-12-25", "09:30", "2026-12-25T09:00");
  EXPECT_EQ(fired("2026-12-25T09:00").count, 1u);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].body, "Откройте Sorvik, чтобы посмотреть напоминание.");
  EXPECT_EQ(*shown[0].preview,
            R"({"look":{"hat":"red"},"options":)" + alerts("kest", true) +
                R"(,"theme":"dark","count":1,"event":{"id":"t1","at":"2026-12-25T09:00","board":"b-uid"},)"
                R"("minute":"2026-12-25T09:00"})");
}

TEST_F(FireDue, RepeatingPersonalReminder) {
  // Every day, the last time on the 26th.
  db.personal("p1", "Зарядка", "2026-12-25T07:00", R"({"kind":"daily","step":1,"until":"2026-12-26"})");

  // The next occurrence is the next-due time at once.
  EXPECT_EQ(fired("2026-12-25T07:00"), (Fired{1, "2026-12-26T07:00"}));
  EXPECT_EQ(db.personal_state("p1"), "1/2026-12-26T07:00");
  // The row is now selected by next_at. Going by `at`, which is still the 25th at 07:00, it would
  // fire again here.
  EXPECT_EQ(fired("2026-12-25T23:00"), (Fired{0, "2026-12-26T07:00"}));
  // The 27th is past "until", so this is the last time and no next one is stored.
  EXPECT_EQ(fired("2026-12-26T07:00"), (Fired{1, std::nullopt}));
  EXPECT_EQ(db.personal_state("p1"), "1/null");
  EXPECT_EQ(fired("2026-12-27T07:00"), (Fired{0, std::nullopt}));
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(FireDue, FailuresMarkNothing) {
  one_board();
  db.personal("p1", "Личное", "2026-12-25T08:00");
  // Later than p1 on purpose: p1 is then marked first, and the failure on alarms has to undo a
  // mark already made.
  db.task(0, 0, "t1", 0, "Отчёт", "2026-12-25", "09:30", "2026-12-25T08:30");
  const std::string minute = "2026-12-25T09:00";
  // Checks one failed run; an empty `text` accepts any error. An ASSERT in here leaves only the
  // lambda, not the test.
  auto expect_failure = [&](const std::string& text) {
    auto r = fire(minute);
    ASSERT_FALSE(r.has_value());
    if (!text.empty()) {
      EXPECT_EQ(r.error(), text);
    }
    EXPECT_FALSE(db.conn.in_transaction());
    EXPECT_EQ(db.personal_state("p1"), "0/null");
    EXPECT_EQ(db.alarm(0, "t1"), "0");
  };

  refuse_notice = "Linux не принял уведомление Sorvik";
  expect_failure(*refuse_notice);
  refuse_notice.reset();

  // The notice was shown, then marking failed: everything stays unsent and shows again later.
  db.exec("CREATE TRIGGER stop BEFORE UPDATE ON alarms BEGIN SELECT RAISE(ABORT, 'нет записи'); END");
  // ABORT undoes just the failing UPDATE and leaves the transaction open, so p1's mark goes away
  // only through the rollback in fire_due_reminders.
  expect_failure("");
  EXPECT_EQ(shown.size(), 1u);
  db.exec("DROP TRIGGER stop");

  // A repeat rule that cannot be read, or whose next time cannot be worked out.
  db.exec("UPDATE personal_alarms SET recurrence='{\"kind\":\"hourly\"}'");
  expect_failure("");
  // The rule is readable this time but month 00 is no date. As text it still sorts before the
  // minute, so the row counts as due and its next time is asked for.
  db.exec(
      "UPDATE personal_alarms SET recurrence='{\"kind\":\"daily\",\"step\":1,\"until\":null}', at='2026-00-25T08:00'");
  expect_failure("Неверная дата повтора");
  db.exec("UPDATE personal_alarms SET recurrence=NULL, at='2026-12-25T08:00'");

  // Settings without their required fields, then no workspace row at all. Both fail before any
  // reminder is read.
  db.exec("UPDATE workspace SET design='{}'");
  expect_failure("");
  db.exec("DELETE FROM workspace");
  expect_failure("");

  // The one notice is from the trigger case; the later failures came before showing.
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(FireDue, BoardPositionOutOfRangeFails) {
  // Lets the board number change under the lanes and tasks that refer to it.
  db.exec("PRAGMA foreign_keys=OFF");
  db.board(0, "Работа", "b-uid");
  db.lane(0, 0);
  db.task(0, 0, "t1", 0, "Отчёт", "2026-12-25", "09:30", "2026-12-25T08:30");
  // Changed in all four tables, so the joins still find the task and the run gets as far as
  // reading -1 as an unsigned board number.
  db.exec("UPDATE boards SET pos=-1; UPDATE lanes SET board=-1; UPDATE tasks SET board=-1; UPDATE alarms SET board=-1");
  EXPECT_FALSE(fire("2026-12-25T09:00").has_value());
  EXPECT_FALSE(db.conn.in_transaction());
}

}  // namespace
}  // namespace sorvik::reminders
