/*
 * Binds each command name to its threading flag, the window kinds that may call it and its body,
 * and answers lookups over that fixed list. The permission check goes through the name lookup
 * first and then tests the label against the found row's mask. The rows are compile-time
 * constants, so lookups need no set-up or lock, and returned pointers stay valid for the whole
 * run.
 */
#include "commands/table.hpp"

#include <algorithm>
#include <array>

#include "commands/bodies.hpp"

namespace sorvik::commands {
namespace {

using host::kinds_of;
using K = host::WindowKind;

constexpr auto M = kinds_of(K::main);
constexpr auto F = kinds_of(K::focus_mini);
constexpr auto P = kinds_of(K::kest_preview);
constexpr auto Q = kinds_of(K::quick);
constexpr auto S = kinds_of(K::shot);

namespace b = bodies;

// The count must match the rows: an extra row does not compile, while a missing one leaves an
// entry with an empty name and a null body, which also drops the shortest length to 0. Lookup does
// not depend on row order.
constexpr std::array<Command, 32> kCommands{{
    {"storage", true, M, b::storage},
    {"calendars", true, M, b::calendars},
    {"shot_copy", false, S, b::shot_copy},
    {"shot_save", false, S, b::shot_save},
    {"focus_sync", false, M, b::focus_sync},
    {"quick_show", false, M, b::quick_show},
    {"quick_hide", false, Q, b::quick_hide},
    {"shot_start", true, M, b::shot_start},
    {"shot_frame", false, S, b::shot_frame},
    {"set_startup", false, M, b::set_startup},
    {"focus_sleep", false, M, b::focus_sleep},
    {"watch_focus", false, M, b::watch_focus},
    {"shot_config", false, M, b::shot_config},
    {"listen_sound", false, M, b::listen_sound},
    {"quick_config", false, M, b::quick_config},
    {"shot_present", false, S, b::shot_present},
    {"shot_message", false, M | S, b::shot_message},
    {"preview_send", false, M, b::preview_send},
    {"preview_open", false, P, b::preview_open},
    {"hide_to_tray", false, M, b::hide_to_tray},
    {"focus_control", false, M | F, b::focus_control},
    {"quick_message", false, M | Q, b::quick_message},
    {"preview_ready", false, P, b::preview_ready},
    {"open_note_link", false, M, b::open_note_link},
    {"startup_status", false, M, b::startup_status},
    {"care_available", false, M, b::care_available},
    {"focus_snapshot", false, F, b::focus_snapshot},
    {"focus_finished", false, M, b::focus_finished},
    {"calendar_notice", false, M, b::calendar_notice},
    {"clipboard_files", false, M | Q, b::clipboard_files},
    {"preview_visible", false, P, b::preview_visible},
    {"test_notification", false, M, b::test_notification},
}};

// The name lookup's bounds: a name outside them is unknown without any comparison.
constexpr std::size_t kShortest =
    std::ranges::min(kCommands, {}, [](const Command& c) { return c.name.size(); }).name.size();
// With the present rows the bounds are 7 (storage) and 17 (test_notification).
constexpr std::size_t kLongest =
    std::ranges::max(kCommands, {}, [](const Command& c) { return c.name.size(); }).name.size();

}  // namespace

std::span<const Command> commands() { return kCommands; }

// A linear scan in which the first match wins, so a repeated name would hide the later row.
const Command* find_command(std::string_view name) {
  if (name.size() < kShortest || name.size() > kLongest) return nullptr;
  for (const Command& c : kCommands)
    if (c.name.size() == name.size() && c.name == name) return &c;
  return nullptr;
}

bool command_allowed(std::string_view name, std::string_view label) {
  const Command* c = find_command(name);
  // The null test must come first, since an unknown name has no rights to read.
  return c != nullptr && host::label_in(c->rights, label);
}

}  // namespace sorvik::commands
