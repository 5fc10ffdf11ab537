// Due reminders: which task and personal reminders of the workspace database fall due at the
// current minute, the one notice that tells of them, and marking them sent.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "records/design.hpp"
#include "records/recurrence.hpp"
#include "reminders/tones.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::reminders {

inline constexpr std::string_view kOneTitle = "Sorvik · Напоминание";
inline constexpr std::string_view kManyBody = "Откройте раздел «Напоминания», чтобы посмотреть список.";
inline constexpr std::string_view kPrivateBody = "Откройте Sorvik, чтобы посмотреть напоминание.";

// What the user is told. `preview` is the mascot popup's payload (JSON text), when the alerts
// ask for the mascot.
struct Notice {
  std::string title;
  std::string body;
  std::optional<std::string> preview;
  SoundChoice sound;
  bool operator==(const Notice&) const = default;
};

// The first due reminder, as the notice tells of it.
struct DueReminder {
  std::string id;  // the task's or the personal reminder's
  std::string at;
  std::string name;
  // A task reminder's board: its uid, name, and the task's due date and due time.
  std::optional<std::string> board_uid;
  std::string board_name;
  std::string due;
  std::string time;
  bool is_task() const { return board_uid.has_value(); }
};

// "2026-03-07" as "07.03.2026": the pieces between hyphens in reverse order, joined by dots.
std::string rewrite_date(std::string_view date);

// The notice for `count` due reminders, the first being `first`: title, body, the mascot's
// payload (with the stored look `look`, JSON text or none) and the sound.
Result<Notice> compose_notice(const Design& design, const std::optional<std::string>& look, const DueReminder& first,
                              std::uint32_t count, std::string_view minute, const Pick& pick = pick_uniform);

// Shows the notice: the mascot popup when it has a payload and takes it, else a desktop notice.
using ShowNotice = std::function<Result<void>(const Notice&)>;

struct DueServices {
  ShowNotice show_notice;
  Pick pick = pick_uniform;
};

struct Fired {
  std::uint32_t count = 0;
  std::optional<std::string> next_due;  // the earliest reminder still ahead
  bool operator==(const Fired&) const = default;
};

// Fires what is due at `minute` (YYYY-MM-DDTHH:MM) in one transaction: one notice, then every
// due reminder marked sent. On any failure nothing is marked and the transaction is rolled back.
Result<Fired> fire_due_reminders(sqlite::Connection& c, std::string_view minute, const DueServices& services);

}  // namespace sorvik::reminders
