#include "storage/recovery.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "json/utf8.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

sorvik::unexpected<std::string> failure(std::string_view text) { return sorvik::unexpected(std::string(text)); }

enum class Prefix { new_file, old_file, safety };

struct Entry {
  std::string name;
  Prefix prefix;
  std::string rest;  // a side-file suffix of a "new" entry taken off
};

bool known_rest(std::string_view rest) { return rest == names::database || parse_copy_name(rest).has_value(); }

// The entry's meaning, or none when the name is not one a change makes.
std::optional<Entry> parse_entry(const std::string& name) {
  if (!json::valid_utf8_scalar(name.data(), name.size())) return std::nullopt;
  std::size_t dash = name.find('-');
  if (dash == std::string::npos) return std::nullopt;
  std::string_view prefix = std::string_view(name).substr(0, dash);
  std::string rest = name.substr(dash + 1);
  Entry e{name, Prefix::new_file, rest};
  if (prefix == "new") {
    for (std::string_view suffix : names::side_suffixes) {
      if (rest.ends_with(suffix) && known_rest(std::string_view(rest).substr(0, rest.size() - suffix.size()))) {
        e.rest = rest.substr(0, rest.size() - suffix.size());
        return e;
      }
    }
  } else if (prefix == "old") {
    e.prefix = Prefix::old_file;
  } else if (prefix == "safety") {
    e.prefix = Prefix::safety;
    if (!rest.starts_with("sorvik-manual-")) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!known_rest(rest)) return std::nullopt;
  return e;
}

fs::path target_of(const fs::path& active, const Entry& e) {
  if (e.rest == names::database) return active / names::database;
  return active / names::backups / e.rest;
}

}  // namespace

Result<void> finish_rekey(const fs::path& active) {
  fs::path staging = active / names::rekey, done = active / names::rekey_done;
  auto done_exists = platform::path_exists(done);
  if (!done_exists) return sorvik::unexpected(done_exists.error());
  if (*done_exists) {
    auto staging_exists = platform::path_exists(staging);
    if (!staging_exists) return sorvik::unexpected(staging_exists.error());
    if (*staging_exists) return failure(texts::two_changes);
  }
  const bool forward = *done_exists;
  const fs::path work = forward ? done : staging;
  if (!forward) {
    auto there = platform::path_exists(work);
    if (!there) return sorvik::unexpected(there.error());
    if (!*there) return {};
  }
  if (auto ok = check_backups_folder(work); !ok) return ok;
  // A missing "backups" is made when a safety copy has to go there; anything else must be a
  // plain folder.
  auto backups = platform::examine(active / names::backups);
  if (!backups) return sorvik::unexpected(backups.error());
  if (backups->kind != platform::FileKind::missing) {
    if (auto ok = check_backups_folder(active / names::backups); !ok) return ok;
  }

  auto listed = platform::list_folder(work);
  if (!listed) return sorvik::unexpected(listed.error());
  std::vector<Entry> entries;
  for (const auto& item : *listed) {
    if (item.info.kind != platform::FileKind::file) return failure(texts::unknown_rekey_object);
    auto e = parse_entry(item.name);
    if (!e) return failure(texts::unknown_rekey_file);
    entries.push_back(std::move(*e));
  }
  std::stable_partition(entries.begin(), entries.end(), [](const Entry& e) { return e.prefix == Prefix::safety; });

  for (const Entry& e : entries) {
    fs::path from = work / e.name;
    if (forward && e.prefix == Prefix::safety) {
      if (auto made = platform::make_folders(active / names::backups); !made) return made;
      bool taken = false;
      auto moved = platform::rename_no_replace(from, target_of(active, e), &taken);
      if (!moved) return taken ? failure(texts::safety_name_taken) : moved;
    } else if (!forward && e.prefix == Prefix::old_file) {
      if (auto moved = platform::rename_replacing(from, target_of(active, e)); !moved) return moved;
    } else {
      if (auto removed = platform::remove_file(from); !removed) return removed;
    }
  }
  if (auto removed = platform::remove_folder(work); !removed) return removed;
  return platform::sync_folder(active);
}

}  // namespace sorvik::storage
