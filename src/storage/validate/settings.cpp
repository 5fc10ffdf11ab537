/*
 * Checks the workspace version and main settings, then the saved views, the templates and the
 * automation rules, and stops at the first fault. Views keep their own set of ids, apart from the
 * one used for templates and rules. Views and rules refer to boards by index, so both are measured
 * against the number of boards.
 */
#include <cstdint>

#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {
namespace {

// A whole number 0 to 3650 in decimal digits, after at most one "+".
bool deadline_days(std::string_view v) {
  // One sign is dropped, so "+7" reads as 7, while "++7" fails on its second sign and "+" alone is
  // empty.
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return false;
  std::uint32_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
    // Testing after each digit keeps n from overflowing, however long the text is: it never
    // exceeds 3650 * 10 + 9 = 36,509. Leading zeros are accepted.
    if (n > 3650) return false;
  }
  return true;
}

bool action_fits(const Rule& r) {
  const std::string& a = r.action;
  const std::string& v = r.value;
  if (a == "move") return v == "todo" || v == "doing" || v == "done";
  if (a == "mute" || a == "check") return true;
  if (a == "label") return not_blank(v);
  if (a == "priority") return v.size() == 1 && v[0] >= '0' && v[0] <= '3';
  if (a == "deadline") return deadline_days(v);
  return false;
}

}  // namespace

Result<void> settings(const Workspace& ws) {
  const Design& d = ws.design;
  // Kept signed so that a board index of -1 compares as less than the count.
  const auto boards = static_cast<std::int64_t>(ws.boards.size());
  bool known_key = d.key == "#8062ee" || d.key == "#3574da" || d.key == "#09876e" || d.key == "#bd4782";
  // With no boards, current >= 0 holds for any current, so an empty workspace is refused here.
  if (ws.version != 1 || d.cardWidth < 220 || d.cardWidth > 440 || ws.current >= ws.boards.size() || !known_key)
    return fail("Неизвестная версия или неверные настройки Sorvik");

  Ids views;
  for (const SavedView& v : d.views) {
    bool ok = not_blank(v.name) && non_empty(v.id) && views.insert(v.id).second &&
              ((v.mode == "board" && v.board >= 0 && v.board < boards) ||
               ((v.mode == "search" || v.mode == "calendar") && v.board >= -1 && v.board < boards));
    if (!ok) return fail("Проверьте настройки сохранённого представления");
  }

  // Templates and automation rules share one set of ids.
  Ids ids;
  for (const Template& t : d.templates) {
    bool ok = non_empty(t.id) && ids.insert(t.id).second && not_blank(t.name) &&
              (t.kind == "board" || (t.kind == "card" && t.board.items.size() == 1));
    if (!ok) return fail("Проверьте шаблон");
  }
  for (const Rule& r : d.rules) {
    bool ok =
        action_fits(r) && non_empty(r.id) && ids.insert(r.id).second && not_blank(r.name) && r.board >= -1 &&
        r.board < boards &&
        (r.event == "created" || r.event == "todo" || r.event == "doing" || r.event == "done" || r.event == "checked");
    if (!ok) return fail("Проверьте правило автоматизации");
  }
  return {};
}

}  // namespace sorvik::storage::rules
