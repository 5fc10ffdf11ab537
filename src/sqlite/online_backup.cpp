/*
 * Copies in small steps and sleeps between them, so that other users of the source get their turn.
 */
#include "sqlite/online_backup.hpp"

#include <sqlite3.h>

#include <thread>

namespace sorvik::sqlite {

Result<void> online_backup(Connection& from, Connection& to, int pages, std::chrono::milliseconds pause) {
  sqlite3_backup* b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
  if (b == nullptr) return sorvik::unexpected(to.error_text());
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_backup_step(b, pages);
    if (rc == SQLITE_DONE) break;
    // Busy and locked are retried after the pause, without a limit; any other error ends the copy.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(pause);
  }
  // Frees the backup on both outcomes; rc still holds the result of the last step.
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) return sorvik::unexpected(std::string(sqlite3_errstr(rc)));
  return {};
}

}  // namespace sorvik::sqlite
