/*
 * Checks each canvas in two passes over its items: the first gathers the ids a connector may end
 * at, the second checks every item against them. Canvas ids are gathered across the whole list,
 * item ids within one canvas. All the id sets hold views into the canvases, which must not change
 * during the check. Any broken rule gives the same message.
 */
#include "storage/validate/canvas.hpp"

#include <cmath>
#include <unordered_set>
#include <variant>

#include "platform/core/url.hpp"
#include "storage/validate/checks.hpp"

namespace sorvik::storage {
namespace {

using Ids = std::unordered_set<std::string_view>;

constexpr double kFar = 1e12;

// Also refuses NaN and infinity, since the comparison is false for NaN.
bool near(double v) { return std::abs(v) <= kFar; }

bool connectable(const Content& c) {
  return !std::holds_alternative<PenContent>(c) && !std::holds_alternative<ArrowContent>(c) &&
         !std::holds_alternative<LineContent>(c);
}

bool web_link(const std::string& url) {
  if (url.size() > 4096) return false;
  auto parsed = platform::parse_url(url);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && parsed->has_host && !parsed->host.empty();
}

// Either end may be absent, which leaves it free. With both present they must name two different
// items.
bool ends_sound(const std::optional<std::string>& from, const std::optional<std::string>& to, const Ids& targets) {
  if (from && to && *from == *to) return false;
  if (from && !targets.contains(*from)) return false;
  if (to && !targets.contains(*to)) return false;
  return true;
}

bool content_sound(const Item& item, const Ids& targets) {
  const bool box = item.w > 0 && item.h > 0;
  auto text_fits = [](const std::string& t) { return characters(t) <= 4000; };
  return std::visit(
      [&](const auto& c) -> bool {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, ArrowContent> || std::is_same_v<C, LineContent>) {
          return ends_sound(c.from, c.to, targets);
        } else if constexpr (std::is_same_v<C, PenContent>) {
          if (item.w < 0 || item.h < 0 || c.points.empty()) return false;
          // Points are measured from the corner of the item's own box, edges included: in a box 40
          // wide, x = 40 passes and 40.5 does not.
          for (const Point& p : c.points)
            if (!(p.x >= 0 && p.x <= item.w && p.y >= 0 && p.y <= item.h)) return false;
          return true;
        } else if constexpr (std::is_same_v<C, StickyContent> || std::is_same_v<C, TextContent>) {
          return box && not_blank(c.text) && text_fits(c.text);
        } else if constexpr (std::is_same_v<C, RectContent> || std::is_same_v<C, OvalContent>) {
          return box && text_fits(c.text);
        } else if constexpr (std::is_same_v<C, LinkContent>) {
          return box && text_fits(c.text) && web_link(c.url);
        } else if constexpr (std::is_same_v<C, ImageContent>) {
          return box && is_jpeg_data_url(c.data);
        } else if constexpr (std::is_same_v<C, TaskContent>) {
          return box && not_blank(c.ref.board) && not_blank(c.ref.task);
        } else {
          // A new kind of content stops the build here until it is given a rule.
          static_assert(std::is_same_v<C, NoteContent>);
          return box && not_blank(c.id);
        }
      },
      item.content);
}

bool color_sound(const Color& color) {
  // A number picks a palette entry from 0 to 11; a text must be a full #rrggbb, as the empty text
  // is refused here.
  if (const auto* index = std::get_if<std::uint8_t>(&color.value)) return *index <= 11;
  return strict_colour(std::get<std::string>(color.value));
}

bool sheet_sound(const Sheet& s, Ids& sheets) {
  // Filled before any item is checked, so that a connector may name an item standing later in the
  // list.
  Ids targets;
  for (const Item& item : s.items)
    if (connectable(item.content)) targets.insert(item.id);

  if (!not_blank(s.id) || !sheets.insert(s.id).second || !not_blank(s.name) || characters(s.name) > 100) return false;
  if (!near(s.camera.x) || !near(s.camera.y) || !(s.camera.zoom >= 0.05 && s.camera.zoom <= 5)) return false;

  Ids items;
  for (const Item& item : s.items) {
    if (!items.insert(item.id).second || !color_sound(item.color)) return false;
    if (!not_blank(item.id) || (item.group && !not_blank(*item.group))) return false;
    // Runs before the content check, so the box comparisons there never meet NaN.
    if (!near(item.x) || !near(item.y) || !near(item.w) || !near(item.h)) return false;
    if (!content_sound(item, targets)) return false;
  }
  return true;
}

}  // namespace

Result<void> validate_canvases(const std::vector<Sheet>& canvases) {
  Ids sheets;
  for (const Sheet& s : canvases)
    if (!sheet_sound(s, sheets))
      return sorvik::unexpected(std::string("Проверьте название, объекты и связи на холсте."));
  return {};
}

}  // namespace sorvik::storage
