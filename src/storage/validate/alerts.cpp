/*
 * Checks a design's optional care reminders and alert settings, passing absent ones and stopping
 * at the first group that breaks a rule.
 */
#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {
namespace {

bool sounds_sound(const Sounds& s) {
  if (s.volume > 100 || s.favorites.size() > 12) return false;
  if (s.filename && s.filename->size() > 512) return false;
  if (s.custom) {
    if (s.custom->size() > 128'000) return false;
    // The size counts decoded bytes, two to a sample: 4 bytes pass, 3 are refused, and so is an
    // empty sound.
    auto shape = base64_shape(*s.custom);  // 16-bit samples: a whole number of them
    if (!shape || shape->size == 0 || shape->size % 2 != 0) return false;
  }
  return true;
}

}  // namespace

Result<void> care_and_alerts(const Design& d) {
  if (const Care* c = d.care ? &*d.care : nullptr) {
    // Reminders that are switched on need water or walk chosen; switched off, they may have
    // neither.
    bool ok = c->interval >= 15 && c->interval <= 240 && c->limit >= 1 && c->limit <= 12 &&
              (!c->enabled || c->water || c->walk);
    if (!ok) return fail("Проверьте настройки заботливых напоминаний");
  }
  if (const Alerts* a = d.alerts ? &*d.alerts : nullptr) {
    if ((a->sounds && !sounds_sound(*a->sounds)) || !clock_time(a->from) || !clock_time(a->to))
      return fail("Проверьте время в настройках уведомлений");
  }
  return {};
}

}  // namespace sorvik::storage::rules
