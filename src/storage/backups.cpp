/*
 * Copies the store's database into its backups folder and accepts a copy only once it has been
 * read back and holds the same workspace as the source. A request enters through backup_store,
 * which limits the kinds and stamps the time, while other code calls make_copy directly for kinds
 * such as "restore". A store without a password is copied through SQLite's online backup, one with
 * a password as a whole file. An "auto" copy ends with thinning, which leaves the other kinds
 * alone.
 */
#include "storage/backups.hpp"

#include <set>

#include "platform/core/file_copy.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "sqlite/online_backup.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

sorvik::unexpected<std::string> failure(std::string_view text) { return sorvik::unexpected(std::string(text)); }

constexpr std::uint64_t kDayMs = 86'400'000;

}  // namespace

// Each kind returned here is also one parse_copy_name accepts; a new one must be added there too,
// or its copies would be missing from the listing. Versions outside 7 to 21 share the default, so
// 3 gives "v11".
std::string_view upgrade_copy_kind(std::int64_t version) {
  switch (version) {
    case 7: return "alpha2";
    case 8: return "alpha3";
    case 9: return "repeat";
    case 10: return "alpha4";
    case 11: return "alpha5";
    case 12: return "alpha6";
    case 13: return "alpha7";
    case 14: return "finance";
    case 15: return "diary";
    case 16: return "journal";
    case 17: return "habits";
    case 18: return "care";
    case 19: return "counters";
    case 20: return "canvas";
    case 21: return "alpha14";
    default: return "v11";
  }
}

Result<fs::path> make_copy(Store& s, std::string_view kind, std::uint64_t time) {
  auto encrypted = probe_database_file(s.database());
  if (!encrypted) return sorvik::unexpected(encrypted.error());
  if (*encrypted && !s.password) return failure(texts::need_password);
  // A keyed open derives the key, which takes a fifth of a second: the store's own connection
  // has it derived already, and the copy, the same bytes, opens with the source's.
  WipingBuffer derived;
  if (*encrypted && s.connection) derived = s.connection->derived_key();
  Result<sqlite::Connection> source = sorvik::unexpected(std::string());
  if (!derived.empty()) source = open_workspace_db_derived(s.database().string(), false, derived);
  // The source starts out as an error, so this line serves both cases: no derived key at hand, and
  // a derived key that failed to open the file.
  if (!source) source = open_workspace_db(s.database().string(), false, *encrypted ? s.key() : nullptr);
  if (!source) return sorvik::unexpected(source.error());
  if (*encrypted) derived = source->derived_key();
  // Loaded before anything is written: an unreadable source ends here, and this is the workspace
  // the copy is compared with.
  auto reference = load_workspace(*source);
  if (!reference) return sorvik::unexpected(reference.error());

  if (auto made = platform::make_folders(s.backups()); !made) return sorvik::unexpected(made.error());
  fs::path target;
  for (;; ++time) {
    target = s.backups() / copy_file_name(kind, time);
    auto taken = platform::path_exists(target);
    if (!taken) return sorvik::unexpected(taken.error());
    if (!*taken) break;
  }

  auto placed = place_file_atomically(target, [&](const fs::path& temp) -> Result<void> {
    // A source without a password is plain at this point, because an encrypted one was refused
    // above.
    if (!s.password) {
      auto copy = open_workspace_db(temp.string(), true, nullptr);
      if (!copy) return sorvik::unexpected(copy.error());
      if (auto done = sqlite::online_backup(*source, *copy, 128, std::chrono::milliseconds(2)); !done) return done;
      auto back = load_workspace(*copy);
      if (!back) return sorvik::unexpected(back.error());
      if (!same_workspace(*back, *reference)) return failure(texts::copy_differs);
      return {};
    }
    // The file copy below takes the main database file alone, so changes still held in a journal
    // or WAL file would be lost from it. The copy is refused while such a file exists.
    auto side = has_side_files(s.active_folder);
    if (!side) return sorvik::unexpected(side.error());
    if (*side) return failure(texts::wait_for_write);
    if (auto copied = platform::copy_over_file(s.database(), temp); !copied) return copied;
    auto protected_copy = probe_database_file(temp);
    if (!protected_copy || !*protected_copy) return failure(texts::encrypted_copy_unchecked);
    auto copy = derived.empty() ? open_workspace_db(temp.string(), false, s.key())
                                : open_workspace_db_derived(temp.string(), false, derived);
    if (!copy) return failure(texts::encrypted_copy_unchecked);
    auto back = load_workspace(*copy);
    if (!back || !same_workspace(*back, *reference)) return failure(texts::encrypted_copy_unchecked);
    return {};
  });
  if (!placed) return sorvik::unexpected(placed.error());
  if (kind == "auto") {
    if (auto thinned = thin_automatic_copies(s.active_folder, target); !thinned)
      return sorvik::unexpected(thinned.error());
  }
  return target;
}

Result<void> backup_store(Store& s, std::string_view kind) {
  if (!s.loaded) return failure(texts::not_loaded);
  if (kind != "auto" && kind != "manual" && kind != "import") return failure(texts::unknown_copy_kind);
  auto made = make_copy(s, kind, now_ms());
  if (!made) return sorvik::unexpected(made.error());
  return {};
}

Result<void> thin_automatic_copies(const fs::path& active_folder, const fs::path& keep) {
  auto copies = list_copies(active_folder);
  if (!copies) return sorvik::unexpected(copies.error());
  std::set<std::uint64_t> days;
  for (const BackupEntry& e : *copies) {
    if (e.kind != "auto") continue;
    // Days are counted in UTC from 1970: 1700000000000 / 86400000 gives day 19675.
    std::uint64_t day = e.at / kDayMs;
    bool seen = !days.insert(day).second;
    // The listing runs newest first, so the first entry of a day is its newest. The 14th distinct
    // day brings the set to 14 and is kept; the 15th brings it to 15, and from there on each older
    // copy goes.
    if (!seen && days.size() < 15) continue;
    fs::path path = active_folder / names::backups / e.name;
    // The clock may have been set back, which can make the copy just made look old; it still
    // counts towards the days but stays.
    if (path == keep) continue;
    if (auto removed = platform::remove_file(path); !removed) return removed;
  }
  return {};
}

}  // namespace sorvik::storage
