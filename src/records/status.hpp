// Answers of the storage that only travel to the front-end (the state of the storage and of
// its copies, and what a copy holds), and the spellings of the request tags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace sorvik {

struct BackupEntry {
  std::string name;
  std::string kind;      // as named in the file name
  std::uint64_t at = 0;  // milliseconds since 1970-01-01 00:00 UTC
  std::uint64_t size = 0;
  bool encrypted = false;
  bool operator==(const BackupEntry&) const = default;
};

// The answer of `info`.
struct StorageStatus {
  bool portable = false;
  std::string folder;
  std::string otherFolder;
  bool otherExists = false;
  bool encrypted = false;
  bool otherEncrypted = false;
  std::vector<BackupEntry> backups;  // newest first
  bool operator==(const StorageStatus&) const = default;
};

// The answer of `inspect`: counts of what a copy holds.
struct CopyContents {
  bool diary = false;
  std::uint64_t habits = 0;
  std::uint64_t counters = 0;
  std::uint64_t canvases = 0;
  std::uint64_t transactions = 0;
  bool finance = false;
  std::uint64_t boards = 0;
  std::uint64_t tasks = 0;
  std::uint64_t notes = 0;
  std::uint64_t inbox = 0;
  std::uint64_t plans = 0;
  std::uint64_t files = 0;
  bool legacy = false;  // holds data of an older format version
  bool operator==(const CopyContents&) const = default;
};

// The values of `type` of a `storage` request, in declaration order.
enum class StorageTag : std::uint8_t {
  info,
  load,
  openFolder,
  attachment,
  initialize,
  save,
  backup,
  inspect,
  restore,
  protect,
  unlock,
  changePassword,
  disableEncryption,
  switch_,
};

// The values of `type` of a `calendars` request, in declaration order.
enum class CalendarsTag : std::uint8_t {
  list,
  preferences,
  configure,
  saveHistory,
  cache,
  fetch,
  add,
  refresh,
  edit,
  remove,
};

}  // namespace sorvik

namespace sorvik::json {

template <>
inline constexpr auto record<BackupEntry> = Record{"BackupEntry",
                                                   Unknown::skip,
                                                   field("name", &BackupEntry::name),
                                                   field("kind", &BackupEntry::kind),
                                                   field("at", &BackupEntry::at),
                                                   field("size", &BackupEntry::size),
                                                   field("encrypted", &BackupEntry::encrypted)};

template <>
inline constexpr auto record<StorageStatus> = Record{"StorageStatus",
                                                     Unknown::skip,
                                                     field("portable", &StorageStatus::portable),
                                                     field("folder", &StorageStatus::folder),
                                                     field("otherFolder", &StorageStatus::otherFolder),
                                                     field("otherExists", &StorageStatus::otherExists),
                                                     field("encrypted", &StorageStatus::encrypted),
                                                     field("otherEncrypted", &StorageStatus::otherEncrypted),
                                                     field("backups", &StorageStatus::backups)};

template <>
inline constexpr auto record<CopyContents> = Record{"CopyContents",
                                                    Unknown::skip,
                                                    field("diary", &CopyContents::diary),
                                                    field("habits", &CopyContents::habits),
                                                    field("counters", &CopyContents::counters),
                                                    field("canvases", &CopyContents::canvases),
                                                    field("transactions", &CopyContents::transactions),
                                                    field("finance", &CopyContents::finance),
                                                    field("boards", &CopyContents::boards),
                                                    field("tasks", &CopyContents::tasks),
                                                    field("notes", &CopyContents::notes),
                                                    field("inbox", &CopyContents::inbox),
                                                    field("plans", &CopyContents::plans),
                                                    field("files", &CopyContents::files),
                                                    field("legacy", &CopyContents::legacy)};

template <>
inline constexpr auto choices<StorageTag> =
    Choices<StorageTag, 14>{"StorageTag",
                            {"info", "load", "openFolder", "attachment", "initialize", "save", "backup", "inspect",
                             "restore", "protect", "unlock", "changePassword", "disableEncryption", "switch"}};

template <>
inline constexpr auto choices<CalendarsTag> = Choices<CalendarsTag, 10>{
    "CalendarsTag",
    {"list", "preferences", "configure", "saveHistory", "cache", "fetch", "add", "refresh", "edit", "remove"}};

// A tag text to its variant, or the unknown-variant message listing every spelling.
template <class Tag>
Result<Tag> match_tag(std::string_view text) {
  int i = find_name(choices<Tag>.names, text);
  if (i < 0) return sorvik::unexpected(unknown_variant(text, choices<Tag>.names));
  return static_cast<Tag>(i);
}

}  // namespace sorvik::json
