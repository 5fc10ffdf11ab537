#include "schedule/quiet_hours.hpp"

namespace sorvik::schedule {

bool in_quiet_hours(std::string_view moment, const Alerts& alerts) {
  if (!alerts.quiet) return false;
  std::string_view t;
  // A twelfth byte inside a character (a UTF-8 continuation byte) gives no time either.
  if (moment.size() > 11 && (static_cast<unsigned char>(moment[11]) & 0xC0) != 0x80) t = moment.substr(11);
  std::string_view from = alerts.from, to = alerts.to;
  if (from < to) return from <= t && t < to;
  return t >= from || t < to;
}

}  // namespace sorvik::schedule
