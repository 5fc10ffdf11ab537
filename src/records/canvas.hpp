// Free-form canvases: each sheet has its view and its items; an item has a box, a colour and
// its content, told apart by `kind`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/record.hpp"
#include "records/choices.hpp"
#include "records/task_ref.hpp"

namespace sorvik {

// The canvas point at the centre of the view, and the scale (1 is 100 %).
struct Camera {
  double x = 0;
  double y = 0;
  // A new camera shows the origin at its natural size; a zero here would be no usable scale.
  double zoom = 1;
  // Compares the numbers exactly, with no tolerance, so even a tiny move makes two cameras
  // different.
  bool operator==(const Camera&) const = default;
};

// A point of a pen stroke, relative to its item's `x` and `y`.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// A palette index or a colour text; no tag, the JSON kind decides. 7 and "7" stay different.
struct Color {
  // The index comes first, so a colour that was not set is palette index 0 and not an empty text.
  std::variant<std::uint8_t, std::string> value;
  bool operator==(const Color&) const = default;
};

// Sticky, text, rect and oval contents have the same single member but stay separate types, so
// that the alternative held by Content is itself the kind.
struct StickyContent {
  std::string text;
  bool operator==(const StickyContent&) const = default;
};
struct TextContent {
  std::string text;
  bool operator==(const TextContent&) const = default;
};
struct RectContent {
  std::string text;
  bool operator==(const RectContent&) const = default;
};
struct OvalContent {
  std::string text;
  bool operator==(const OvalContent&) const = default;
};
// `text` and `url` are both required when read; an empty string is accepted, a missing key is not.
struct LinkContent {
  std::string text;
  std::string url;
  bool operator==(const LinkContent&) const = default;
};
// The picture travels inside the sheet's own JSON, so its size adds to that of the sheet.
struct ImageContent {
  std::string data;  // a data URL
  bool operator==(const ImageContent&) const = default;
};
// Holds a reference and not the task, so the sheet carries no copy of the task's fields.
struct TaskContent {
  TaskRef ref;
  bool operator==(const TaskContent&) const = default;
};
struct NoteContent {
  std::string id;  // a notes entry
  bool operator==(const NoteContent&) const = default;
};
struct PenContent {
  // With the item at x 100, a point with x 5 lies at canvas x 105. Moving the stroke therefore
  // changes the item's `x` and `y` and leaves the points alone.
  std::vector<Point> points;
  bool operator==(const PenContent&) const = default;
};
// Connectors name the items at their ends; a missing end is a free point.
struct ArrowContent {
  std::optional<std::string> from;
  std::optional<std::string> to;
  bool operator==(const ArrowContent&) const = default;
};
// Has the same members as ArrowContent but is a type of its own, which keeps "line" and "arrow"
// apart in Content.
struct LineContent {
  std::optional<std::string> from;
  std::optional<std::string> to;
  bool operator==(const LineContent&) const = default;
};

using Content = std::variant<StickyContent, TextContent, RectContent, OvalContent, LinkContent, ImageContent,
                             TaskContent, NoteContent, PenContent, ArrowContent, LineContent>;

// The box means different things for different contents, so code that uses `w` and `h` must look
// at `content` first. A connector at 100, 50 with `w` -30 and `h` 20 ends at 70, 70; treating it
// as a plain rectangle would give a negative width.
struct Item {
  std::string id;
  double x = 0;  // for connectors the start point, for pens the stroke's origin
  double y = 0;
  double w = 0;  // for connectors the way to the end point, so possibly negative
  double h = 0;
  Color color;
  std::optional<Finish> finish;
  std::optional<std::string> group;  // items of one group move together
  // The default is the first alternative, a sticky with empty text.
  Content content;
  bool operator==(const Item&) const = default;
};

// Owns its items by value, so copying a sheet copies them too, including image data and pen
// points. Equality compares the items in order.
struct Sheet {
  std::string id;
  std::string name;
  Camera camera;
  std::vector<Item> items;
  bool operator==(const Sheet&) const = default;
};

}  // namespace sorvik

// Unlike Attachment and Board, the canvas records refuse unknown keys. A member added here makes
// the new JSON unreadable for a reader that lacks it.
template <>
inline constexpr auto sorvik::json::record<sorvik::Camera> = sorvik::json::Record{
    "Camera", sorvik::json::Unknown::refuse, sorvik::json::field("x", &sorvik::Camera::x),
    sorvik::json::field("y", &sorvik::Camera::y), sorvik::json::field("zoom", &sorvik::Camera::zoom)};

// Both coordinates are required; the zeros in the struct are defaults for C++ code, not for
// missing keys.
template <>
inline constexpr auto sorvik::json::record<sorvik::Point> =
    sorvik::json::Record{"Point", sorvik::json::Unknown::refuse, sorvik::json::field("x", &sorvik::Point::x),
                         sorvik::json::field("y", &sorvik::Point::y)};

// The contents have one record each, and the record's name includes the variant. None of them
// lists `kind`, which is handled by the tagged description of Content further down.
template <>
inline constexpr auto sorvik::json::record<sorvik::StickyContent> =
    sorvik::json::Record{"variant Content::Sticky", sorvik::json::Unknown::refuse,
                         sorvik::json::field("text", &sorvik::StickyContent::text)};
template <>
inline constexpr auto sorvik::json::record<sorvik::TextContent> = sorvik::json::Record{
    "variant Content::Text", sorvik::json::Unknown::refuse, sorvik::json::field("text", &sorvik::TextContent::text)};
template <>
inline constexpr auto sorvik::json::record<sorvik::RectContent> = sorvik::json::Record{
    "variant Content::Rect", sorvik::json::Unknown::refuse, sorvik::json::field("text", &sorvik::RectContent::text)};
template <>
inline constexpr auto sorvik::json::record<sorvik::OvalContent> = sorvik::json::Record{
    "variant Content::Oval", sorvik::json::Unknown::refuse, sorvik::json::field("text", &sorvik::OvalContent::text)};
template <>
inline constexpr auto sorvik::json::record<sorvik::LinkContent> = sorvik::json::Record{
    "variant Content::Link", sorvik::json::Unknown::refuse, sorvik::json::field("text", &sorvik::LinkContent::text),
    sorvik::json::field("url", &sorvik::LinkContent::url)};
template <>
inline constexpr auto sorvik::json::record<sorvik::ImageContent> = sorvik::json::Record{
    "variant Content::Image", sorvik::json::Unknown::refuse, sorvik::json::field("data", &sorvik::ImageContent::data)};
template <>
inline constexpr auto sorvik::json::record<sorvik::TaskContent> = sorvik::json::Record{
    "variant Content::Task", sorvik::json::Unknown::refuse, sorvik::json::field("ref", &sorvik::TaskContent::ref)};
template <>
inline constexpr auto sorvik::json::record<sorvik::NoteContent> = sorvik::json::Record{
    "variant Content::Note", sorvik::json::Unknown::refuse, sorvik::json::field("id", &sorvik::NoteContent::id)};
template <>
inline constexpr auto sorvik::json::record<sorvik::PenContent> = sorvik::json::Record{
    "variant Content::Pen", sorvik::json::Unknown::refuse, sorvik::json::field("points", &sorvik::PenContent::points)};
// An end that is missing reads as none, and none is written without its key, so a free arrow adds
// neither `from` nor `to`.
template <>
inline constexpr auto sorvik::json::record<sorvik::ArrowContent> = sorvik::json::Record{
    "variant Content::Arrow", sorvik::json::Unknown::refuse,
    sorvik::json::field("from", &sorvik::ArrowContent::from).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("to", &sorvik::ArrowContent::to).or_default().omit_when(sorvik::json::is_none)};
template <>
inline constexpr auto sorvik::json::record<sorvik::LineContent> = sorvik::json::Record{
    "variant Content::Line", sorvik::json::Unknown::refuse,
    sorvik::json::field("from", &sorvik::LineContent::from).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("to", &sorvik::LineContent::to).or_default().omit_when(sorvik::json::is_none)};

// The names stand in the same order as the alternatives of Content: "sticky" at 0 is StickyContent
// and "pen" at 8 is PenContent. A new kind needs its type in the variant, a record, a name at the
// same position and a higher count than 11; swapping two names would read one kind as another.
template <>
inline constexpr auto sorvik::json::tagged<sorvik::Content> = sorvik::json::Tagged<sorvik::Content, 11>{
    "Content", "kind", {"sticky", "text", "rect", "oval", "link", "image", "task", "note", "pen", "arrow", "line"}};

// Color has no record, since a bare number or string has no fields to list. The specialisation is
// declared here so that it is known before the codec of Item or Sheet is instantiated.
template <>
struct sorvik::json::Codec<sorvik::Color> {
  static void read(TextSource& s, Color& out);
  static void read(const ValueSource& s, Color& out);
  static void write(Writer& w, const Color& v);
};

// `content` is an object of its own under that key, so its members, such as a note's `id`, do not
// clash with those of the item. `finish` and `group` may be missing; the other members are
// required.
template <>
inline constexpr auto sorvik::json::record<sorvik::Item> = sorvik::json::Record{
    "Item",
    sorvik::json::Unknown::refuse,
    sorvik::json::field("id", &sorvik::Item::id),
    sorvik::json::field("x", &sorvik::Item::x),
    sorvik::json::field("y", &sorvik::Item::y),
    sorvik::json::field("w", &sorvik::Item::w),
    sorvik::json::field("h", &sorvik::Item::h),
    sorvik::json::field("color", &sorvik::Item::color),
    sorvik::json::field("finish", &sorvik::Item::finish).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("group", &sorvik::Item::group).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("content", &sorvik::Item::content)};

// All four members are required, so an empty canvas still has to carry "items":[] and a complete
// camera.
template <>
inline constexpr auto sorvik::json::record<sorvik::Sheet> =
    sorvik::json::Record{"Sheet",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("id", &sorvik::Sheet::id),
                         sorvik::json::field("name", &sorvik::Sheet::name),
                         sorvik::json::field("camera", &sorvik::Sheet::camera),
                         sorvik::json::field("items", &sorvik::Sheet::items)};

// Compiled once, in canvas.cpp.
template <>
struct sorvik::json::Codec<sorvik::Sheet> : sorvik::json::Compiled<sorvik::Sheet> {};
// Keeps the including files from instantiating the codec themselves; they link against the
// instantiation in canvas.cpp, so removing that one breaks the link.
extern template struct sorvik::json::Compiled<sorvik::Sheet>;
