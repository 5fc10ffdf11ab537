// The personal area of a workspace in one record: notes, day plan, focus timer, diary, finance,
// habits, counters, canvases and the mascot. Stored as one JSON text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "records/canvas.hpp"
#include "records/choices.hpp"
#include "records/counters.hpp"
#include "records/diary.hpp"
#include "records/finance.hpp"
#include "records/focus.hpp"
#include "records/habits.hpp"
#include "records/kest.hpp"
#include "records/notes.hpp"
#include "records/task_ref.hpp"

namespace sorvik {

struct Personal {
  std::vector<Sheet> canvases;
  std::vector<Counter> counters;
  std::vector<Habit> habits;
  std::optional<Diary> diary;
  std::optional<Finance> finance;  // none until the user has any
  Start start = Start::board;
  std::vector<NoteEntry> inbox;
  std::vector<NoteEntry> archive;
  std::vector<Folder> folders;
  std::vector<NoteEntry> notes;
  std::map<std::string, std::vector<TaskRef>> days;       // the tasks planned for each day
  std::map<std::string, std::vector<TaskRef>> important;  // each day's main tasks
  std::optional<DayLayout> layout;
  std::optional<Timer> timer;
  std::optional<Intervals> intervals;
  std::optional<std::uint32_t> cycle;  // work runs finished in the current cycle
  std::optional<TaskRef> focus;        // the array form still needs its element
  std::vector<Session> sessions;
  std::optional<Kest> kest;  // likewise
  bool operator==(const Personal&) const = default;
};

// Reads the stored text of the personal area; a failure names its line and column.
sorvik::Result<Personal> parse_personal_document(std::string_view text);

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::Personal> = sorvik::json::Record{
    "Personal",
    sorvik::json::Unknown::refuse,
    sorvik::json::field("canvases", &sorvik::Personal::canvases).or_default().omit_when(sorvik::json::is_empty),
    sorvik::json::field("counters", &sorvik::Personal::counters).or_default().omit_when(sorvik::json::is_empty),
    sorvik::json::field("habits", &sorvik::Personal::habits).or_default().omit_when(sorvik::json::is_empty),
    sorvik::json::field("diary", &sorvik::Personal::diary).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("finance", &sorvik::Personal::finance).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("start", &sorvik::Personal::start),
    sorvik::json::field("inbox", &sorvik::Personal::inbox),
    sorvik::json::field("archive", &sorvik::Personal::archive).or_default().omit_when(sorvik::json::is_empty),
    sorvik::json::field("folders", &sorvik::Personal::folders).or_default().omit_when(sorvik::json::is_empty),
    sorvik::json::field("notes", &sorvik::Personal::notes),
    sorvik::json::field("days", &sorvik::Personal::days),
    sorvik::json::field("important", &sorvik::Personal::important).or_default().omit_when(sorvik::json::is_empty),
    sorvik::json::field("layout", &sorvik::Personal::layout).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("timer", &sorvik::Personal::timer).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("intervals", &sorvik::Personal::intervals).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("cycle", &sorvik::Personal::cycle).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("focus", &sorvik::Personal::focus),
    sorvik::json::field("sessions", &sorvik::Personal::sessions),
    sorvik::json::field("kest", &sorvik::Personal::kest)};

// Compiled once, in personal.cpp: a holder of `Personal` does not build the whole tree again.
template <>
struct sorvik::json::Codec<sorvik::Personal> {
  static void read(TextSource& s, Personal& out);
  static void read(const ValueSource& s, Personal& out);
  static void write(Writer& w, const Personal& v);
};
