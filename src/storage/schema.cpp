/*
 * Holds the SQL that builds a version 1 database and the ordered steps that raise it to version
 * 22. A new file gets the creation script and then goes through the same upgrade chain as an old
 * one, so both end with the same tables.
 */
#include "storage/schema.hpp"

namespace sorvik::storage {

// Stays at version 1: a change made here would reach new files only, so later columns and tables
// belong in a step. Deleting a board cascades to its lanes and on to their tasks, which the save
// relies on.
const std::string_view kCreationScript =
    "\n"
    "PRAGMA application_id=1397904971;\n"
    "PRAGMA user_version=1;\n"
    "CREATE TABLE workspace(id INTEGER PRIMARY KEY CHECK(id=1), current_board INTEGER NOT NULL, design TEXT NOT "
    "NULL);\n"
    "CREATE TABLE boards(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, symbol TEXT NOT NULL, favorite INTEGER NOT "
    "NULL);\n"
    "CREATE TABLE lanes(board INTEGER REFERENCES boards(pos) ON DELETE CASCADE, pos INTEGER NOT NULL, name TEXT NOT "
    "NULL, PRIMARY KEY(board,pos));\n"
    "CREATE TABLE tasks(\n"
    " board INTEGER NOT NULL, pos INTEGER NOT NULL, id TEXT NOT NULL, lane INTEGER NOT NULL, name TEXT NOT NULL, tag "
    "TEXT NOT NULL,\n"
    " priority INTEGER NOT NULL, due TEXT NOT NULL, description TEXT NOT NULL, art TEXT NOT NULL, steps TEXT NOT "
    "NULL, bin TEXT,\n"
    " PRIMARY KEY(board,pos), UNIQUE(board,id), FOREIGN KEY(board,lane) REFERENCES lanes(board,pos) ON DELETE "
    "CASCADE\n"
    ");\n";

namespace {

// The first number is the version the script leaves in user_version; nothing ends at 5 or at 11 to
// 21, so an index into this array is not a version. Added NOT NULL columns carry a default, as
// SQLite requires. In step 7 the uids are filled before the unique index is created, because two
// boards sharing the default empty text would make the index fail.
constexpr UpgradeStep kSteps[] = {
    {2, 1, true,
     "ALTER TABLE boards ADD COLUMN color TEXT NOT NULL DEFAULT '';\n"
     "ALTER TABLE boards ADD COLUMN bin TEXT;\n"
     "ALTER TABLE lanes ADD COLUMN color TEXT NOT NULL DEFAULT '';\n"
     "ALTER TABLE lanes ADD COLUMN stage TEXT NOT NULL DEFAULT 'doing';\n"
     "ALTER TABLE lanes ADD COLUMN collapsed INTEGER NOT NULL DEFAULT 0;\n"
     "ALTER TABLE lanes ADD COLUMN bin TEXT;\n"
     "PRAGMA user_version=2;"},
    {3, 2, false,
     "ALTER TABLE tasks ADD COLUMN details TEXT;\n"
     "CREATE TABLE attachments(id TEXT PRIMARY KEY NOT NULL,content BLOB NOT NULL);\n"
     "PRAGMA user_version=3;"},
    {4, 3, false,
     "CREATE TABLE alarms(board INTEGER NOT NULL, task TEXT NOT NULL, at TEXT NOT NULL, sent INTEGER NOT NULL, "
     "PRIMARY KEY(board,task));\n"
     "CREATE INDEX alarm_schedule ON alarms(sent, at);\n"
     "PRAGMA user_version=4;"},
    {6, 5, false, "PRAGMA user_version=6;"},
    {7, 6, false,
     "ALTER TABLE boards ADD COLUMN uid TEXT NOT NULL DEFAULT '';\n"
     "UPDATE boards SET uid='legacy-' || pos;\n"
     "CREATE UNIQUE INDEX board_identity ON boards(uid);\n"
     "ALTER TABLE workspace ADD COLUMN personal TEXT NOT NULL DEFAULT '{}';\n"
     "PRAGMA user_version=7;"},
    {8, 7, false,
     "CREATE TABLE personal_alarms(id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, at TEXT NOT NULL, sent INTEGER "
     "NOT NULL);\n"
     "CREATE INDEX personal_schedule ON personal_alarms(sent,at);\n"
     "PRAGMA user_version=8;"},
    {9, 8, false, "PRAGMA user_version=9;"},
    {10, 9, false,
     "ALTER TABLE personal_alarms ADD COLUMN recurrence TEXT;\n"
     "ALTER TABLE personal_alarms ADD COLUMN next_at TEXT;\n"
     "PRAGMA user_version=10;"},
    {22, 21, false, "PRAGMA user_version=22;"},
};

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it.
std::span<const UpgradeStep> upgrade_steps() { return kSteps; }

}  // namespace sorvik::storage
