/*
 * Moves the database and its copies to a new password through a staging folder. change_password
 * checks the request, plans the files and hands over to rekey_files, which exports a new version
 * of each planned file, verifies it and only then swaps old for new by renames. Renaming the
 * staging folder to its done name commits the change. finish_rekey then runs on success and on
 * failure alike, and the folder's name decides whether it cleans up or undoes. The plan lists the
 * copies first and the database last, and the counts and loops rely on that.
 */
#include "storage/rotation.hpp"

#include <algorithm>
#include <charconv>

#include "base/try.hpp"
#include "json/utf8.hpp"
#include "platform/core/file_copy.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "platform/core/os_error.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/protection.hpp"
#include "storage/queries.hpp"
#include "storage/recovery.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

// The longest value, the lowest 64-bit number, takes 20 characters, so 24 are enough. to_chars
// writes no terminator, so the string is built from its end pointer.
std::string decimal(std::int64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Holds references only, apart from the folder path; what they refer to must outlive the call to
// rekey_files.
struct Staging {
  Store& store;
  fs::path folder;
  const std::vector<RekeyEntry>& plan;
  const WipingBuffer& current;
  const WipingBuffer& next;
  const std::vector<WipingBuffer>& copies;
  const Progress& progress;
};

fs::path place_of(const Store& s, const std::string& name) {
  return name == names::database ? s.database() : s.backups() / name;
}

void report(const Progress& progress, std::uint64_t done, std::uint64_t total) {
  if (progress) progress(done, total);
}

Result<void> rekey_files(Staging& st, sqlite::Connection database) {
  // The plan ends with the database, so this is the number of copies. plan_rekey adds that entry
  // even when there are no copies, so the subtraction cannot wrap.
  const std::uint64_t total = st.plan.size() - 1;
  report(st.progress, 0, total);
  std::uint64_t ms = now_ms();
  // Looks for a free copy name by raising the time: if the one for 1700000000000 exists,
  // 1700000000001 is tried. finish_rekey moves the safety copy there without replacing, and a
  // taken name would stop it.
  for (;; ++ms) {
    SORVIK_TRY(taken, platform::path_exists(st.store.backups() / copy_file_name("manual", ms)));
    if (!*taken) break;
  }
  fs::path safety = st.folder / ("safety-" + copy_file_name("manual", ms));
  // The database goes first and uses the connection already opened for it. The safety copy is made
  // from its new version, so it has the new password too.
  if (auto done = export_with_key(st.store.database(), st.folder / ("new-" + std::string(names::database)), &st.current,
                                  st.next, std::move(database), &safety);
      !done)
    return done;

  for (std::uint64_t i = 0; i < total; ++i) {
    const std::string& name = st.plan[i].name;
    fs::path path = st.store.backups() / name;
    auto encrypted = probe_database_file(path);
    if (!encrypted) return sorvik::unexpected(about_file(name, encrypted.error()));
    sqlite::Connection c;
    // Stays null for a plain copy, which makes the export attach it with an empty key.
    const WipingBuffer* used = nullptr;
    if (*encrypted) {
      // A copy may still have an earlier password than the database, so the extra ones are tried
      // too.
      auto opened = open_with_candidates(path, st.current, st.copies);
      if (!opened)
        return sorvik::unexpected("Не удалось открыть " + name + ". Укажите прежний пароль копии или проверьте файл.");
      c = std::move(opened->connection);
      used = opened->password;
    } else {
      auto opened = open_workspace_db(path.string(), false, nullptr);
      if (!opened) return sorvik::unexpected(about_file(name, opened.error()));
      c = std::move(*opened);
    }
    if (auto done = export_with_key(path, st.folder / ("new-" + name), used, st.next, std::move(c), nullptr); !done)
      return sorvik::unexpected(about_file(name, done.error()));
    report(st.progress, i + 1, total);
  }

  // The exports took time. Planning again finds copies that were added, removed or rewritten
  // meanwhile; swapping then would put outdated content in place. Up to here only staging has been
  // written.
  SORVIK_TRY(again, plan_rekey(st.store));
  if (*again != st.plan) return failure(texts::files_changed);

  // Two renames for each file, neither of which may overwrite. After a cut between them the place
  // is empty and the old file is in staging, from where finish_rekey brings it back.
  for (const RekeyEntry& e : st.plan) {
    fs::path place = place_of(st.store, e.name);
    if (auto moved = platform::rename_no_replace(place, st.folder / ("old-" + e.name)); !moved) return moved;
    if (auto moved = platform::rename_no_replace(st.folder / ("new-" + e.name), place); !moved) return moved;
  }
  // The commit point. Before this rename recovery restores the old files; after it the new ones
  // stay.
  return platform::rename_no_replace(st.folder, st.store.active_folder / names::rekey_done);
}

}  // namespace

Result<RekeyEntry> examine_rekey_file(const fs::path& path) {
  SORVIK_TRY(info, platform::examine(path));
  if (info->kind == platform::FileKind::missing) return sorvik::unexpected(platform::os_error_text(ENOENT));
  if (info->kind != platform::FileKind::file) return failure(texts::odd_database);
  // A side file can mean an open connection or an unfinished transaction, with data that is not in
  // the main file yet.
  for (std::string_view suffix : {"-journal", "-shm", "-wal"}) {
    SORVIK_TRY(side, platform::path_exists(path.string() + std::string(suffix)));
    if (*side) return failure(texts::file_busy);
  }
  return RekeyEntry{path.filename().string(), info->size, info->modified_ns};
}

Result<std::vector<RekeyEntry>> plan_rekey(const Store& s) {
  SORVIK_CHECK(check_backups_folder(s.backups()));
  SORVIK_TRY(copies, list_copies(s.active_folder));
  // Sorting gives the same order for the same files, whatever order the list came in, so two plans
  // can be compared directly.
  std::vector<std::string> names_in_order;
  for (const BackupEntry& e : *copies) names_in_order.push_back(e.name);
  std::sort(names_in_order.begin(), names_in_order.end());
  names_in_order.emplace_back(names::database);
  std::vector<RekeyEntry> plan;
  for (const std::string& name : names_in_order) {
    auto e = examine_rekey_file(place_of(s, name));
    if (!e) return sorvik::unexpected(about_file(name, e.error()));
    plan.push_back(std::move(*e));
  }
  return plan;
}

// Tries the current password first, then the others in their order. The answer points at the
// caller's buffer that worked, so it must not outlive those buffers.
std::optional<OpenedCopy> open_with_candidates(const fs::path& path, const WipingBuffer& current,
                                               const std::vector<WipingBuffer>& copies) {
  if (auto c = open_workspace_db(path.string(), false, &current)) return OpenedCopy{std::move(*c), &current};
  for (const WipingBuffer& p : copies)
    if (auto c = open_workspace_db(path.string(), false, &p)) return OpenedCopy{std::move(*c), &p};
  return std::nullopt;
}

// Syncs the file, then reads it back through a new connection: it must open with the new password,
// be encrypted, and hold the expected version and the same workspace.
Result<void> verify_rekeyed_file(const fs::path& path, const WipingBuffer& next, std::int64_t version,
                                 const Workspace& expected) {
  if (auto synced = platform::sync_file(path); !synced) return synced;
  SORVIK_TRY(c, open_workspace_db(path.string(), false, &next));
  SORVIK_TRY(encrypted, probe_database_file(path));
  SORVIK_TRY(v, check_application_id(*c));
  SORVIK_TRY(back, load_workspace(*c));
  if (!*encrypted || *v != version || !same_workspace(*back, expected)) return failure(texts::copy_unchecked);
  return {};
}

// Reads the version and the workspace through the given connection and closes it before the same
// file is attached to the new one. What was read serves as the reference for the checks at the
// end.
Result<void> export_with_key(const fs::path& source, const fs::path& target, const WipingBuffer* source_password,
                             const WipingBuffer& next, sqlite::Connection source_connection, const fs::path* safety) {
  SORVIK_TRY(version, check_application_id(source_connection));
  SORVIK_TRY(ws, load_workspace(source_connection));
  source_connection.close();
  { SORVIK_TRY(made, platform::create_new_file(target)); }
  {
    // The target was just created as an empty file. The block closes this connection before the
    // verification syncs and reopens the file.
    SORVIK_TRY(c, open_workspace_db(target.string(), true, &next));
    std::string path = source.string();
    // The path is bound as SQL text, which must be valid UTF-8.
    if (!json::valid_utf8_scalar(path.data(), path.size())) return failure(texts::bad_copy_path);
    WipingBuffer passphrase;
    if (source_password != nullptr) {
      passphrase.reserve(kKeyPrefix.size() + source_password->size());
      passphrase.append(kKeyPrefix);
      passphrase.append(source_password->view());
    }
    // The steps run in a lambda so that a failure in one of them still reaches the wipe of the
    // passphrase below.
    auto run = [&]() -> Result<void> {
      // The export may insert rows before the rows they refer to.
      if (auto r = c->exec("PRAGMA foreign_keys=OFF"); !r) return r;
      // An empty text, not NULL: a NULL key would make SQLCipher reuse the main database's key.
      std::string_view key = passphrase.empty() ? std::string_view("", 0) : passphrase.view();
      const sqlite::Param attach[] = {sqlite::Param(std::string_view(path)), sqlite::Param(key)};
      if (auto r = c->execute("ATTACH DATABASE ?1 AS historical KEY ?2", attach); !r)
        return sorvik::unexpected(r.error());
      if (auto r = export_to_attached(*c); !r) return r;
      if (auto r = c->exec("DETACH DATABASE historical"); !r) return r;
      if (auto r = c->exec("PRAGMA application_id=1397904971"); !r) return r;
      return c->exec("PRAGMA user_version=" + decimal(*version));
    }();
    passphrase.wipe();
    if (!run) return run;
  }
  if (auto ok = verify_rekeyed_file(target, next, *version, *ws); !ok) return ok;
  // Copied from the target that has just passed its checks, then checked again as a file of its
  // own.
  if (safety != nullptr) {
    { SORVIK_TRY(made, platform::create_new_file(*safety)); }
    if (auto copied = platform::copy_over_file(target, *safety); !copied) return copied;
    if (auto ok = verify_rekeyed_file(*safety, next, *version, *ws); !ok) return ok;
  }
  return {};
}

Result<std::uint64_t> change_password(Store& s, const WipingBuffer& current, const WipingBuffer& next,
                                      const std::vector<WipingBuffer>& copies, const Progress& progress) {
  // Overlong copy passwords are refused before the store gives up anything.
  for (const WipingBuffer& p : copies)
    if (p.size() > kMaxPasswordBytes) return failure(texts::copy_password_too_long);
  SORVIK_TRY(c, prepare_protection_change(s, &current, &next));
  // The store lets go of its own connection before files are examined and renamed; the one just
  // prepared goes on to the export.
  s.connection.reset();
  SORVIK_CHECK(platform::make_folders(s.backups()));
  SORVIK_TRY(plan, plan_rekey(s));
  fs::path staging = s.active_folder / names::rekey;
  // Either folder is left from an earlier change that has to be finished first. Starting over it
  // would mix two sets of files.
  for (std::string_view name : {names::rekey_done, names::rekey}) {
    SORVIK_TRY(there, platform::path_exists(s.active_folder / name));
    if (*there) return failure(texts::restart_to_finish);
  }
  SORVIK_CHECK(platform::make_folder(staging));

  Staging st{s, staging, *plan, current, next, copies, progress};
  // From here to finish_rekey there is no early return, so a failed change does not skip the undo.
  auto rekeyed = rekey_files(st, std::move(*c));
  // Set before the cleanup, because the files in place already have the new password even if the
  // cleanup fails.
  if (rekeyed) s.set_password(&next);
  auto recovered = finish_rekey(s.active_folder);
  if (!recovered) {
    // The folder is in an intermediate state, so the store counts as not loaded. The message says
    // whether the new password already applies or the change was interrupted.
    s.loaded = false;
    std::string text(rekeyed ? texts::new_password_in_force : texts::change_interrupted);
    text += texts::restart_to_complete;
    text += recovered.error();
    return sorvik::unexpected(std::move(text));
  }
  // The undo succeeded, so the caller gets the error that stopped the change.
  if (!rekeyed) return sorvik::unexpected(rekeyed.error());
  // Answers the number of copies: a plan of four entries is three copies and the database.
  return static_cast<std::uint64_t>(plan->size() - 1);
}

}  // namespace sorvik::storage
