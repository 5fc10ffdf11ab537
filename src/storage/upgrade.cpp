/*
 * Brings an opened database forward by running SQL batches chosen by the schema version found in
 * the file. Versions below 6 are rewritten by a full save, and later ones go through individual
 * steps in one transaction. That transaction commits only after the workspace has been loaded
 * again and matches the one the caller passed.
 */
#include "storage/upgrade.hpp"

#include "base/try.hpp"
#include "json/record.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/queries.hpp"
#include "storage/save.hpp"
#include "storage/schema.hpp"

namespace sorvik::storage {
namespace {

const UpgradeStep& step_to(std::int64_t to) {
  for (const UpgradeStep& s : upgrade_steps())
    if (s.to == to) return s;
  // Without a match the last step is returned, so callers must pass a version that the list has.
  return upgrade_steps().back();
}

// Runs one step when the version read now meets its condition.
Result<void> try_step(sqlite::Connection& c, const UpgradeStep& s) {
  SORVIK_TRY(v, check_application_id(c));
  bool due = s.exactly ? *v == s.at_most : *v <= s.at_most;
  if (due) SORVIK_CHECK(c.exec(s.batch));
  return {};
}

Result<void> upgrade_in_transaction(sqlite::Connection& c, const Workspace& loaded) {
  SORVIK_TRY(v, check_application_id(c));
  if (*v <= 6) {
    SORVIK_CHECK(c.exec(step_to(7).batch));
    SORVIK_CHECK(write_personal_column(c, json::write_text(loaded.personal)));
  }
  SORVIK_CHECK(try_step(c, step_to(8)));
  SORVIK_CHECK(try_step(c, step_to(9)));
  SORVIK_CHECK(try_step(c, step_to(10)));
  SORVIK_CHECK(try_step(c, step_to(22)));
  // Loading inside the open transaction sees the new rows, so a mismatch returns before the
  // commit.
  SORVIK_TRY(again, load_workspace(c));
  if (!same_as_saved(*again, loaded)) return sorvik::unexpected(std::string(kUpgradeChanged));
  return {};
}

}  // namespace

Result<void> run_upgrade_chain(sqlite::Connection& c) {
  for (const UpgradeStep& s : upgrade_steps()) SORVIK_CHECK(try_step(c, s));
  return {};
}

Result<void> upgrade_workspace_db(sqlite::Connection& c, const Workspace& loaded) {
  SORVIK_TRY(v, check_application_id(c));
  if (*v < 6) return save_workspace(c, loaded, false);
  SORVIK_TRY(tx, sqlite::Transaction::begin(c));
  SORVIK_CHECK(upgrade_in_transaction(c, loaded));
  return tx->commit();
}

}  // namespace sorvik::storage
