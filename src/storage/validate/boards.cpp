/*
 * Checks boards one after another and returns the message of the first rule broken. A board's own
 * fields and columns come first, because the cards are then checked against the number of columns.
 * For each task the optional details are checked before the card itself.
 */
#include <algorithm>

#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {
namespace {

bool milestone_kind(std::string_view k) {
  return k == "created" || k == "moved" || k == "finished" || k == "reopened" || k == "progress" || k == "deadline";
}

bool history_sound(const Details& d) {
  if (d.percent && *d.percent > 100) return false;
  for (const Milestone& m : d.history)
    if (m.percent > 100 || m.done > m.total || !stage(m.stage) || !milestone_kind(m.kind)) return false;
  return true;
}

bool repeat_sound(const Task& t, const Repeat& r) {
  // A repeat needs a due date to count from, so a task without one is refused whatever the other
  // fields hold.
  return non_empty(t.due) &&
         (r.unit == "day" || r.unit == "week" || r.unit == "weekday" || r.unit == "month" || r.unit == "year") &&
         (r.mode == "done" || r.mode == "calendar") && r.step >= 1 && r.step <= 365 && r.anchor >= 1 && r.anchor <= 31;
}

bool files_and_labels_sound(const Task& t, const Details& d) {
  for (const Attachment& f : d.files)
    if (!attachment(f)) return false;
  for (const Label& l : d.labels)
    if (!not_blank(l.name) || !colour(l.color)) return false;
  // A cover taken from one of the task's own pictures must still have that picture.
  if (t.art.size() >= 5 && t.art.starts_with("file:")) {
    // For "file:" alone the id is empty, and no attachment can match it, since the loop above has
    // refused empty ids.
    std::string_view id = std::string_view(t.art).substr(5);
    return std::any_of(d.files.begin(), d.files.end(),
                       [&](const Attachment& f) { return f.id == id && !f.thumb.empty(); });
  }
  return true;
}

}  // namespace

Result<void> boards(const std::vector<Board>& boards) {
  for (const Board& b : boards) {
    bool ok = not_blank(b.name) && check_color_and_bin(b.color, b.bin) && !b.cols.empty();
    for (const Column& c : b.cols)
      ok = ok && not_blank(c.name) && check_color_and_bin(c.color, c.bin) && stage(c.stage);
    if (!ok) return fail("Проверьте название доски и колонки");

    // Made anew for each board, so two boards may use the same task id. It keeps views of the ids,
    // which stay valid while the boards are unchanged.
    UniqueTexts tasks(b.items.size());
    for (const Task& t : b.items) {
      if (t.details) {
        if (!history_sound(*t.details)) return fail("Проверьте историю задачи");
        if (t.details->repeat && !repeat_sound(t, *t.details->repeat))
          return fail("Проверьте настройки повтора задачи");
        if (!files_and_labels_sound(t, *t.details)) return fail("Проверьте вложения и метки задачи");
      }
      // The column is an index: with three columns 2 passes and 3 does not. The id is entered only
      // after the tests before it pass, and a repeated one makes the card fail.
      bool card = t.col < b.cols.size() && non_empty(t.id) && tasks.insert(t.id) && not_blank(t.name) && t.p <= 3 &&
                  bin_place(t.bin);
      if (!card) return fail("Повреждены данные карточки");
    }
  }
  return {};
}

}  // namespace sorvik::storage::rules
