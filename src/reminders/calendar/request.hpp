// The `calendars` request: ten variants told apart by "type".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "json/json.hpp"
#include "json/record.hpp"
#include "records/status.hpp"

namespace sorvik::calendar {
namespace request {

// A request without fields still reads well when the JSON object has extra members; they are
// skipped.
struct List {};
struct Preferences {};
// The value is stored as a whole and replaces the one before it, so the caller must send the full
// rules and not just a change.
struct Configure {
  json::Value value;  // the front-end's calendar rules, any JSON value
};
// Stored like Configure's value but under its own name, so saving one leaves the other untouched.
struct SaveHistory {
  json::Value value;
};
// Asks for the stored text of a feed, without a new download.
struct Cache {
  std::int64_t id = 0;
};
// Exactly one of the two is expected: a subscribed feed, or an address not yet added.
struct Fetch {
  // A missing member and an explicit null both leave the field empty. Reading accepts both or
  // neither of the two; the handler refuses those cases.
  std::optional<std::int64_t> id;
  std::optional<std::string> url;
};
// The text is the calendar itself, sent along by the caller: adding a feed checks and stores it
// but downloads nothing.
struct Add {
  std::string name;
  std::string color;
  std::string url;
  std::string text;
};
// Replaces a feed's text and its update time; name, colour and address stay.
struct Refresh {
  std::int64_t id = 0;
  std::string text;
};
// The handler writes name, colour and visibility together, so a caller that changes one of them
// must send the current values of the others.
struct Edit {
  std::int64_t id = 0;
  std::string name;
  std::string color;
  bool visible = false;
};
struct Remove {
  std::int64_t id = 0;
};

}  // namespace request

// In the order of the tags of `CalendarsTag`.
using Request =
    std::variant<request::List, request::Preferences, request::Configure, request::SaveHistory, request::Cache,
                 request::Fetch, request::Add, request::Refresh, request::Edit, request::Remove>;

}  // namespace sorvik::calendar

namespace sorvik::json {

// With no field to deduce the struct from, the type argument has to be written out here and for
// Preferences.
template <>
inline constexpr auto record<calendar::request::List> =
    Record<calendar::request::List>{"variant Request::List", Unknown::skip};
template <>
inline constexpr auto record<calendar::request::Preferences> =
    Record<calendar::request::Preferences>{"variant Request::Preferences", Unknown::skip};
template <>
inline constexpr auto record<calendar::request::Configure> =
    Record{"variant Request::Configure", Unknown::skip, field("value", &calendar::request::Configure::value)};
template <>
inline constexpr auto record<calendar::request::SaveHistory> =
    Record{"variant Request::SaveHistory", Unknown::skip, field("value", &calendar::request::SaveHistory::value)};
template <>
inline constexpr auto record<calendar::request::Cache> =
    Record{"variant Request::Cache", Unknown::skip, field("id", &calendar::request::Cache::id)};
// Both members are std::optional, which is why `{"type":"fetch"}` reads without a missing-field
// error.
template <>
inline constexpr auto record<calendar::request::Fetch> =
    Record{"variant Request::Fetch", Unknown::skip, field("id", &calendar::request::Fetch::id),
           field("url", &calendar::request::Fetch::url)};
// Fields are listed in the order in which a missing one is reported: without name and color, the
// error names `name`.
template <>
inline constexpr auto record<calendar::request::Add> = Record{"variant Request::Add",
                                                              Unknown::skip,
                                                              field("name", &calendar::request::Add::name),
                                                              field("color", &calendar::request::Add::color),
                                                              field("url", &calendar::request::Add::url),
                                                              field("text", &calendar::request::Add::text)};
template <>
inline constexpr auto record<calendar::request::Refresh> =
    Record{"variant Request::Refresh", Unknown::skip, field("id", &calendar::request::Refresh::id),
           field("text", &calendar::request::Refresh::text)};
template <>
inline constexpr auto record<calendar::request::Edit> = Record{"variant Request::Edit",
                                                               Unknown::skip,
                                                               field("id", &calendar::request::Edit::id),
                                                               field("name", &calendar::request::Edit::name),
                                                               field("color", &calendar::request::Edit::color),
                                                               field("visible", &calendar::request::Edit::visible)};
template <>
inline constexpr auto record<calendar::request::Remove> =
    Record{"variant Request::Remove", Unknown::skip, field("id", &calendar::request::Remove::id)};

// Tag names and variant alternatives are matched by position: `cache` is the fifth name and
// request::Cache the fifth alternative. A new request needs its place in both lists and a higher
// count here; swapping entries in just one would read requests as the wrong type.
template <>
inline constexpr auto tagged<calendar::Request> =
    Tagged<calendar::Request, 10>{"Request", "type", choices<CalendarsTag>.names};

}  // namespace sorvik::json
