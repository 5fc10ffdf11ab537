// The workspace's settings: look of the window, shortcuts, care reminders, notices, screenshots,
// templates, rules and saved views. Stored as one JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "records/choices.hpp"
#include "records/sounds.hpp"
#include "records/views.hpp"

namespace sorvik {

// `Design` may lack this group as a whole, but when present it needs each of its fields, since
// none is marked `or_default`.
struct InterfacePreferences {
  std::string grid;
  bool paper = false;
  // Holds 0 to 255.
  std::uint8_t noteSize = 0;
  bool notePreview = false;
  bool reduceMotion = false;
  bool weekends = false;
  bool operator==(const InterfacePreferences&) const = default;
};

// Reminders to drink water and to take a walk.
struct Care {
  bool enabled = false;
  bool water = false;
  bool walk = false;
  // Holds 0 to 65535, wider than `limit`, which ends at 255.
  std::uint16_t interval = 0;
  std::uint8_t limit = 0;
  bool operator==(const Care&) const = default;
};

struct Alerts {
  // The initial value serves objects built in code; the record gives this field no `or_default`,
  // so stored settings have to name the mode.
  Channel mode = Channel::kest;
  bool sound = false;
  std::optional<Sounds> sounds;  // the array form needs it
  bool animation = false;
  // The underscore avoids the C++ keyword; the JSON key is `private`.
  bool private_ = false;
  bool showPet = false;
  bool quiet = false;
  std::string from;  // quiet period, HH:MM
  std::string to;
  bool operator==(const Alerts&) const = default;
};

// The screenshot settings.
struct Settings {
  std::string shortcut;
  std::string mode;
  // Holds 0 to 255.
  std::uint8_t delay = 0;
  bool operator==(const Settings&) const = default;
};

// Only `light`, `compact`, `covers`, `key` and `hidden` are required; since `hidden` is last,
// the array form needs all 22 elements.
struct Design {
  // An empty optional means the group was not stored, which differs from a group whose members all
  // have their initial values.
  std::optional<InterfacePreferences> ui;
  std::optional<Care> care;
  std::optional<std::string> shortcut;
  std::optional<Settings> screenshot;
  std::optional<std::string> trackingSince;
  // An empty list is left out when written, so a list stored as `[]` and one that was absent end
  // up the same after a round trip.
  std::vector<Template> templates;
  std::vector<Rule> rules;
  std::vector<SavedView> views;
  // Has three states: unset is left out when written, while `false` and `true` are both written.
  // Code that treats unset as `false` loses that difference.
  std::optional<bool> notifications;
  std::optional<std::string> intro;
  std::optional<Alerts> alerts;
  bool closeToTray = false;
  std::optional<std::int32_t> defaultReminder;
  bool foldFav = false;
  bool foldBoards = false;
  // A `Design` built in code starts at 300, and the key is written whatever its value is.
  std::uint16_t cardWidth = 300;
  bool light = false;
  std::optional<std::string> theme;
  bool compact = false;
  bool covers = false;
  std::string key;
  bool hidden = false;
  // Compares optionals as they are, so unset `notifications` and `false` make two designs unequal.
  bool operator==(const Design&) const = default;
};

}  // namespace sorvik

namespace sorvik::json {

// Unknown keys are skipped, so a text with extra members can still be read. The names are the
// stored JSON keys, and changing one cuts it off from existing texts.
template <>
inline constexpr auto record<InterfacePreferences> = Record{"InterfacePreferences",
                                                            Unknown::skip,
                                                            field("grid", &InterfacePreferences::grid),
                                                            field("paper", &InterfacePreferences::paper),
                                                            field("noteSize", &InterfacePreferences::noteSize),
                                                            field("notePreview", &InterfacePreferences::notePreview),
                                                            field("reduceMotion", &InterfacePreferences::reduceMotion),
                                                            field("weekends", &InterfacePreferences::weekends)};

template <>
inline constexpr auto record<Care> = Record{"Care",
                                            Unknown::skip,
                                            field("enabled", &Care::enabled),
                                            field("water", &Care::water),
                                            field("walk", &Care::walk),
                                            field("interval", &Care::interval),
                                            field("limit", &Care::limit)};

// `sounds` is left out when unset, but it has no `or_default`, unlike the optional fields of
// `Design`. The order here is also that of the array form.
template <>
inline constexpr auto record<Alerts> = Record{"Alerts",
                                              Unknown::skip,
                                              field("mode", &Alerts::mode),
                                              field("sound", &Alerts::sound),
                                              field("sounds", &Alerts::sounds).omit_when(is_none),
                                              field("animation", &Alerts::animation),
                                              field("private", &Alerts::private_),
                                              field("showPet", &Alerts::showPet),
                                              field("quiet", &Alerts::quiet),
                                              field("from", &Alerts::from),
                                              field("to", &Alerts::to)};

// All three fields are required once a `screenshot` object is present.
template <>
inline constexpr auto record<Settings> = Record{"Settings", Unknown::skip, field("shortcut", &Settings::shortcut),
                                                field("mode", &Settings::mode), field("delay", &Settings::delay)};

// The order gives both the written key order and the positions in the array form, so a new field
// in the middle shifts the later ones. Fields with `or_default` may be absent when read;
// `omit_when` separately decides what is left out when written. The plain flags and `cardWidth`
// have just the first, so they are written even at their initial value: a fresh `Design` gives
// nine keys, from `closeToTray` to `hidden`. A new field without `or_default` would make existing
// texts fail to read.
template <>
inline constexpr auto record<Design> =
    Record{"Design",
           Unknown::skip,
           field("ui", &Design::ui).or_default().omit_when(is_none),
           field("care", &Design::care).or_default().omit_when(is_none),
           field("shortcut", &Design::shortcut).or_default().omit_when(is_none),
           field("screenshot", &Design::screenshot).or_default().omit_when(is_none),
           field("trackingSince", &Design::trackingSince).or_default().omit_when(is_none),
           field("templates", &Design::templates).or_default().omit_when(is_empty),
           field("rules", &Design::rules).or_default().omit_when(is_empty),
           field("views", &Design::views).or_default().omit_when(is_empty),
           field("notifications", &Design::notifications).or_default().omit_when(is_none),
           field("intro", &Design::intro).or_default().omit_when(is_none),
           field("alerts", &Design::alerts).or_default().omit_when(is_none),
           field("closeToTray", &Design::closeToTray).or_default(),
           field("defaultReminder", &Design::defaultReminder).or_default().omit_when(is_none),
           field("foldFav", &Design::foldFav).or_default(),
           field("foldBoards", &Design::foldBoards).or_default(),
           field("cardWidth", &Design::cardWidth).or_default(),
           field("light", &Design::light),
           field("theme", &Design::theme).or_default().omit_when(is_none),
           field("compact", &Design::compact),
           field("covers", &Design::covers),
           field("key", &Design::key),
           field("hidden", &Design::hidden)};

}  // namespace sorvik::json

// Compiled once, in design.cpp.
template <>
struct sorvik::json::Codec<sorvik::Design> : sorvik::json::Compiled<sorvik::Design> {};
// Keeps files that include this header from instantiating the codec themselves. It must follow the
// `record` specializations above, which the codec is built from.
extern template struct sorvik::json::Compiled<sorvik::Design>;
