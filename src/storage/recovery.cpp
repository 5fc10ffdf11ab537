/*
 * Brings the storage folder back to one password after a change, going by which staging folder it
 * finds. The done folder means the new files are in place: the old ones are deleted and safety
 * copies move to the backups. The other folder means the swap did not finish: old files are
 * renamed back and the rest is deleted. File names carry the whole state, since a prefix tells the
 * role and the remainder tells the place. The staging folder itself goes last, so a run that was
 * cut short finds it again.
 */
#include "storage/recovery.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/try.hpp"
#include "json/utf8.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

enum class Prefix { new_file, old_file, safety };

// For "old-sorvik.sqlite3" the name is kept whole, to find the file in staging, and `rest` is
// "sorvik.sqlite3", its name in the active folder.
struct Entry {
  std::string name;
  Prefix prefix;
  std::string rest;  // a side-file suffix of a "new" entry taken off
};

bool known_rest(std::string_view rest) { return rest == names::database || parse_copy_name(rest).has_value(); }

// The entry's meaning, or none when the name is not one a change makes.
std::optional<Entry> parse_entry(const std::string& name) {
  if (!json::valid_utf8_scalar(name.data(), name.size())) return std::nullopt;
  // Only the first dash separates, because copy names have dashes of their own:
  // "old-sorvik-auto-1700000000000.sqlite3" splits into "old" and
  // "sorvik-auto-1700000000000.sqlite3".
  std::size_t dash = name.find('-');
  if (dash == std::string::npos) return std::nullopt;
  std::string_view prefix = std::string_view(name).substr(0, dash);
  std::string rest = name.substr(dash + 1);
  Entry e{name, Prefix::new_file, rest};
  if (prefix == "new") {
    // SQLite may leave a side file next to a database it was still writing, such as
    // "new-sorvik.sqlite3-journal". Such an entry returns from here, since the unstripped `rest`
    // would fail the check at the end.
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
    // A safety copy is of the manual kind; an automatic copy's name is refused.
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
  SORVIK_TRY(done_exists, platform::path_exists(done));
  if (*done_exists) {
    SORVIK_TRY(staging_exists, platform::path_exists(staging));
    // With both folders present their names no longer tell whether to complete or to undo.
    if (*staging_exists) return failure(texts::two_changes);
  }
  const bool forward = *done_exists;
  const fs::path work = forward ? done : staging;
  if (!forward) {
    SORVIK_TRY(there, platform::path_exists(work));
    if (!*there) return {};
  }
  // The same check serves the staging folder, before its content is listed.
  if (auto ok = check_backups_folder(work); !ok) return ok;
  // A missing "backups" is made when a safety copy has to go there; anything else must be a
  // plain folder.
  SORVIK_TRY(backups, platform::examine(active / names::backups));
  if (backups->kind != platform::FileKind::missing) {
    if (auto ok = check_backups_folder(active / names::backups); !ok) return ok;
  }

  SORVIK_TRY(listed, platform::list_folder(work));
  std::vector<Entry> entries;
  for (const auto& item : *listed) {
    if (item.info.kind != platform::FileKind::file) return failure(texts::unknown_rekey_object);
    auto e = parse_entry(item.name);
    if (!e) return failure(texts::unknown_rekey_file);
    entries.push_back(std::move(*e));
  }
  // Safety copies go first. If one finds its name taken, the function stops while the old files
  // are still in staging, as none has been deleted yet.
  std::stable_partition(entries.begin(), entries.end(), [](const Entry& e) { return e.prefix == Prefix::safety; });

  for (const Entry& e : entries) {
    fs::path from = work / e.name;
    if (forward && e.prefix == Prefix::safety) {
      if (auto made = platform::make_folders(active / names::backups); !made) return made;
      bool taken = false;
      // An existing copy is never overwritten; `taken` separates that case from other failures.
      auto moved = platform::rename_no_replace(from, target_of(active, e), &taken);
      if (!moved) return taken ? failure(texts::safety_name_taken) : moved;
    } else if (!forward && e.prefix == Prefix::old_file) {
      // The place may hold the new file or, after a cut between two renames, nothing. Replacing
      // covers both.
      if (auto moved = platform::rename_replacing(from, target_of(active, e)); !moved) return moved;
    } else {
      // Completing deletes the old and new entries; undoing deletes the new ones and the safety
      // copies.
      if (auto removed = platform::remove_file(from); !removed) return removed;
    }
  }
  // The folder is empty only after the loop has dealt with its entries. Syncing the parent then
  // makes the renames and the removal lasting.
  if (auto removed = platform::remove_folder(work); !removed) return removed;
  return platform::sync_folder(active);
}

}  // namespace sorvik::storage
