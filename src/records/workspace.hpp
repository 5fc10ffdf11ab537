// The whole workspace as the front-end keeps it, and the reminders that belong to no task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "json/record.hpp"
#include "records/board.hpp"
#include "records/design.hpp"
#include "records/personal.hpp"
#include "records/recurrence.hpp"

namespace sorvik {

struct PersonalReminder {
  std::string id;
  std::string name;
  std::string at;                    // YYYY-MM-DDTHH:MM once validated
  std::optional<Recurrence> repeat;  // may be left off the array form
  bool operator==(const PersonalReminder&) const = default;
};

struct Workspace {
  std::uint32_t version = 0;
  std::uint32_t current = 0;  // position of the current board in `boards`
  Design design;
  std::vector<Board> boards;
  Personal personal;
  std::vector<PersonalReminder> reminders;
  // Files added since the last save: attachment id to Base64 content. Read from requests only;
  // never written, so a workspace loaded back never holds it.
  std::unordered_map<std::string, std::string> uploads;
  bool operator==(const Workspace&) const = default;
};

// Every member equal, `uploads` included.
bool same_workspace(const Workspace& a, const Workspace& b);

// Whether a workspace read back from the database is the one a request asked to save. The
// request's `uploads` are left out of the comparison, since what is read back never holds them.
bool same_as_saved(const Workspace& loaded, const Workspace& request);

}  // namespace sorvik

namespace sorvik::json {

template <>
inline constexpr auto record<PersonalReminder> =
    Record{"PersonalReminder",
           Unknown::skip,
           field("id", &PersonalReminder::id),
           field("name", &PersonalReminder::name),
           field("at", &PersonalReminder::at),
           field("repeat", &PersonalReminder::repeat).or_default().omit_when(is_none)};

template <>
inline constexpr auto record<Workspace> = Record{"Workspace",
                                                 Unknown::skip,
                                                 field("version", &Workspace::version),
                                                 field("current", &Workspace::current),
                                                 field("design", &Workspace::design),
                                                 field("boards", &Workspace::boards),
                                                 field("personal", &Workspace::personal),
                                                 field("reminders", &Workspace::reminders),
                                                 field("uploads", &Workspace::uploads).or_default().never_written()};

// Compiled once, in workspace.cpp.
template <>
struct Codec<Workspace> {
  static void read(TextSource& s, Workspace& out);
  static void read(const ValueSource& s, Workspace& out);
  static void write(Writer& w, const Workspace& v);
};

}  // namespace sorvik::json
