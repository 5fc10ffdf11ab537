// The rule groups of the workspace check, each answering its own message. Only workspace.cpp
// calls them, in their fixed order.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/result.hpp"
#include "records/workspace.hpp"

namespace sorvik::storage::rules {

using Ids = std::unordered_set<std::string_view>;

inline sorvik::unexpected<std::string> fail(const char* message) { return sorvik::unexpected(std::string(message)); }

Result<void> counters(const std::vector<Counter>& counters);
Result<void> diary(const Diary& diary);
// Folders, the notes' folders, the entries and their files, and the diary's files. The entries'
// ids are left in `entry_ids` for the focus sessions.
Result<void> notes(const Personal& personal, Ids& entry_ids);
// Day plans, main tasks, the day layout.
Result<void> day(const Personal& personal);
Result<void> focus(const Personal& personal, Ids& entry_ids);
Result<void> care_and_alerts(const Design& design);
Result<void> reminders(const std::vector<PersonalReminder>& reminders);
// Version, main settings, saved views, templates and automation rules.
Result<void> settings(const Workspace& ws);
Result<void> boards(const std::vector<Board>& boards);

}  // namespace sorvik::storage::rules
