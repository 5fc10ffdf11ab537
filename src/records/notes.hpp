// Notes: the entries of the inbox, the archive and the notes, and the folders that hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "records/attachment.hpp"
#include "records/task_ref.hpp"

namespace sorvik {

// A notes entry; its messages say "struct Entry", like the finance entry's.
struct NoteEntry {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::string> folder;  // the holding folder's id
  std::optional<bool> pinned;
  std::optional<std::uint64_t> deleted;  // when it went to the bin, ms since the epoch
  std::string text;
  std::uint64_t updated = 0;
  std::optional<std::uint64_t> created;
  std::optional<std::string> result_note;  // the note an archived inbox entry went into
  std::optional<TaskRef> result_task;      // or the task made from it
  std::vector<Attachment> files;
  std::vector<TaskRef> links;
  bool operator==(const NoteEntry&) const = default;
};

struct Folder {
  std::string id;
  std::string name;
  std::optional<std::string> parent;  // none at the top level
  bool operator==(const Folder&) const = default;
};

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::NoteEntry> = sorvik::json::Record{
    "Entry",
    sorvik::json::Unknown::refuse,
    sorvik::json::field("id", &sorvik::NoteEntry::id),
    sorvik::json::field("title", &sorvik::NoteEntry::title).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("folder", &sorvik::NoteEntry::folder).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("pinned", &sorvik::NoteEntry::pinned).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("deleted", &sorvik::NoteEntry::deleted).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("text", &sorvik::NoteEntry::text),
    sorvik::json::field("updated", &sorvik::NoteEntry::updated),
    sorvik::json::field("created", &sorvik::NoteEntry::created).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("result_note", &sorvik::NoteEntry::result_note).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("result_task", &sorvik::NoteEntry::result_task).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("files", &sorvik::NoteEntry::files),
    sorvik::json::field("links", &sorvik::NoteEntry::links)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Folder> = sorvik::json::Record{
    "Folder", sorvik::json::Unknown::refuse, sorvik::json::field("id", &sorvik::Folder::id),
    sorvik::json::field("name", &sorvik::Folder::name),
    sorvik::json::field("parent", &sorvik::Folder::parent).or_default().omit_when(sorvik::json::is_none)};

// Compiled once, in notes.cpp.
template <>
struct sorvik::json::Codec<sorvik::NoteEntry> : sorvik::json::Compiled<sorvik::NoteEntry> {};
extern template struct sorvik::json::Compiled<sorvik::NoteEntry>;
template <>
struct sorvik::json::Codec<sorvik::Folder> : sorvik::json::Compiled<sorvik::Folder> {};
extern template struct sorvik::json::Compiled<sorvik::Folder>;
