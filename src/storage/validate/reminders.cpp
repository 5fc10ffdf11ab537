/*
 * Refuses the list at the first reminder whose date, time, name, id or repeat is unsound, or whose
 * id was seen earlier.
 */
#include "schedule/occurrence.hpp"
#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {

Result<void> reminders(const std::vector<PersonalReminder>& reminders) {
  Ids ids;
  for (const PersonalReminder& r : reminders) {
    auto t = r.at.find('T');
    bool ok = t != std::string::npos;
    // Stays empty when there is no T; ok is then false already and the checks below are skipped.
    std::string_view date = ok ? std::string_view(r.at).substr(0, t) : std::string_view();
    ok = ok && parse_date(date) && clock_time(std::string_view(r.at).substr(t + 1)) && not_blank(r.name) &&
         not_blank(r.id) && (!r.repeat || schedule::check_reminder_repeat(*r.repeat, date)) && ids.insert(r.id).second;
    if (!ok) return fail("Проверьте название, время и идентификатор напоминания");
  }
  return {};
}

}  // namespace sorvik::storage::rules
