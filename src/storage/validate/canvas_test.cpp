/*
 * Runs the canvas rules over a table of small changes to the fixture's single canvas, then checks
 * how ids behave across two canvases. Every row starts from the unchanged fixture, so a refusal
 * comes from that row's change alone. The rows reach items by their position, which ties the table
 * to the fixture's order.
 */
#include "storage/validate/canvas.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "storage/validate/fixture.hpp"

namespace sorvik::storage {
namespace {

// The fixture's canvas items, in this order.
enum : std::size_t { sticky, text, rect, oval, link, image, task, note, pen, arrow, line, arrow2 };

// One case: `what` names it in a failure, `mutate` changes the canvas in place, and `ok` tells
// whether the result must still pass.
struct Row {
  const char* what;
  std::function<void(Sheet&)> mutate;
  bool ok;
};

// Repeats a whole UTF-8 letter, not a byte: 100 of "я" make 100 characters but 200 bytes, which
// tells a limit on characters from one on bytes.
std::string letters(std::size_t n, const char* letter) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += letter;
  return s;
}

template <class C>
C& as(Sheet& s, std::size_t i) {
  // Throws std::bad_variant_access when the item at `i` holds another kind of content, so a wrong
  // index fails the test instead of changing something else.
  return std::get<C>(s.items[i].content);
}

TEST(ValidateCanvases, Rules) {
  const Row rows[] = {
      {"the fixture", [](Sheet&) {}, true},
      {"id blank", [](Sheet& s) { s.id = ""; }, false},
      {"name of 100 Cyrillic letters", [](Sheet& s) { s.name = letters(100, "я"); }, true},
      {"name of 101 Cyrillic letters", [](Sheet& s) { s.name = letters(101, "я"); }, false},
      {"name blank", [](Sheet& s) { s.name = "\u3000"; }, false},
      {"zoom 0.05", [](Sheet& s) { s.camera.zoom = 0.05; }, true},
      {"zoom 5", [](Sheet& s) { s.camera.zoom = 5; }, true},
      {"zoom 0.04", [](Sheet& s) { s.camera.zoom = 0.04; }, false},
      {"zoom 5.01", [](Sheet& s) { s.camera.zoom = 5.01; }, false},
      {"camera x -10^12", [](Sheet& s) { s.camera.x = -1e12; }, true},
      {"camera y past 10^12", [](Sheet& s) { s.camera.y = 1.0000001e12; }, false},
      {"item ids repeat", [](Sheet& s) { s.items[text].id = s.items[sticky].id; }, false},
      {"item id blank", [](Sheet& s) { s.items[pen].id = " "; }, false},
      {"item group blank", [](Sheet& s) { s.items[pen].group = ""; }, false},
      {"item group named", [](Sheet& s) { s.items[pen].group = "g"; }, true},
      {"item w past 10^12", [](Sheet& s) { s.items[rect].w = 2e12; }, false},
      {"palette colour 11", [](Sheet& s) { s.items[rect].color.value = std::uint8_t{11}; }, true},
      {"palette colour 12", [](Sheet& s) { s.items[rect].color.value = std::uint8_t{12}; }, false},
      {"colour #abc", [](Sheet& s) { s.items[rect].color.value = std::string("#abc"); }, false},
      {"colour empty", [](Sheet& s) { s.items[rect].color.value = std::string(""); }, false},
      {"arrow to itself", [](Sheet& s) { as<ArrowContent>(s, arrow).to = s.items[arrow].id; }, false},
      {"arrow from and to one item", [](Sheet& s) { as<ArrowContent>(s, arrow).to = as<ArrowContent>(s, arrow).from; },
       false},
      {"arrow to a pen", [](Sheet& s) { as<ArrowContent>(s, arrow).to = s.items[pen].id; }, false},
      {"line from another line", [](Sheet& s) { as<LineContent>(s, line).from = s.items[arrow].id; }, false},
      {"arrow to a missing item", [](Sheet& s) { as<ArrowContent>(s, arrow).from = "gone"; }, false},
      {"arrow with free ends", [](Sheet& s) { as<ArrowContent>(s, arrow) = ArrowContent{}; }, true},
      {"arrow to a later item", [](Sheet& s) { as<ArrowContent>(s, arrow).to = s.items.back().id; }, false},
      {"arrow to a note", [](Sheet& s) { as<ArrowContent>(s, arrow).to = s.items[note].id; }, true},
      {"pen 0 by 0 with the point (0, 0)",
       [](Sheet& s) {
         // A pen may have an empty box, unlike the other boxed items: a single dot at (0, 0) lies
         // on all of its edges at once.
         s.items[pen].w = s.items[pen].h = 0;
         as<PenContent>(s, pen).points = {Point{0, 0}};
       },
       true},
      {"pen without points", [](Sheet& s) { as<PenContent>(s, pen).points.clear(); }, false},
      {"pen point outside",
       [](Sheet& s) {
         // Added after the fixture's points, so the check has to go through the whole list to find
         // it.
         as<PenContent>(s, pen).points.push_back(Point{40.5, 0});
       },
       false},
      {"pen point negative",
       [](Sheet& s) {
         // Here x is on the edge and allowed, so only the negative y can cause the refusal.
         as<PenContent>(s, pen).points.push_back(Point{0, -1});
       },
       false},
      {"pen of negative width", [](Sheet& s) { s.items[pen].w = -1; }, false},
      {"rect of width 0", [](Sheet& s) { s.items[rect].w = 0; }, false},
      {"rect with empty text", [](Sheet& s) { as<RectContent>(s, rect).text = ""; }, true},
      {"oval text of 4000 letters", [](Sheet& s) { as<OvalContent>(s, oval).text = letters(4000, "ж"); }, true},
      {"oval text of 4001 letters", [](Sheet& s) { as<OvalContent>(s, oval).text = letters(4001, "ж"); }, false},
      {"sticky of spaces", [](Sheet& s) { as<StickyContent>(s, sticky).text = "   "; }, false},
      {"text of 4001 letters", [](Sheet& s) { as<TextContent>(s, text).text = letters(4001, "a"); }, false},
      {"text of height 0", [](Sheet& s) { s.items[text].h = 0; }, false},
      {"link to ftp", [](Sheet& s) { as<LinkContent>(s, link).url = "ftp://example.org/"; }, false},
      {"link to http", [](Sheet& s) { as<LinkContent>(s, link).url = "HTTP://Example.org"; }, true},
      {"link without scheme", [](Sheet& s) { as<LinkContent>(s, link).url = "example.org"; }, false},
      {"link to mail", [](Sheet& s) { as<LinkContent>(s, link).url = "mailto:a@example.org"; }, false},
      {"link with a bad host", [](Sheet& s) { as<LinkContent>(s, link).url = "https://exa mple.org/"; }, false},
      {"link of 4096 bytes",
       [](Sheet& s) { as<LinkContent>(s, link).url = "https://example.org/" + std::string(4096 - 20, 'a'); }, true},
      {"link of 4097 bytes",
       [](Sheet& s) { as<LinkContent>(s, link).url = "https://example.org/" + std::string(4097 - 20, 'a'); }, false},
      {"link with empty text", [](Sheet& s) { as<LinkContent>(s, link).text = ""; }, true},
      {"image not JPEG", [](Sheet& s) { as<ImageContent>(s, image).data = "data:image/png;base64,AAAA"; }, false},
      {"task with blank board", [](Sheet& s) { as<TaskContent>(s, task).ref.board = " "; }, false},
      {"note with blank id", [](Sheet& s) { as<NoteContent>(s, note).id = ""; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Loaded again for each row, as the mutations would otherwise pile up.
    std::vector<Sheet> sheets = testing::fixture_workspace().personal.canvases;
    ASSERT_EQ(sheets.size(), 1u);
    // One item for each name in the enum above. A fixture with more or fewer would shift what the
    // rows change, so the test stops here.
    ASSERT_EQ(sheets[0].items.size(), 12u);
    row.mutate(sheets[0]);
    auto r = validate_canvases(sheets);
    EXPECT_EQ(r.has_value(), row.ok);
    // The error may be read only when there is no value.
    if (!r) {
      EXPECT_EQ(r.error(), "Проверьте название, объекты и связи на холсте.");
    }
  }
}

TEST(ValidateCanvases, IdsAcrossCanvases) {
  std::vector<Sheet> sheets = testing::fixture_workspace().personal.canvases;
  sheets.push_back(sheets[0]);  // items may share ids across canvases, canvases may not
  // The copy still has the first canvas's id, and that alone must refuse the pair.
  EXPECT_FALSE(validate_canvases(sheets).has_value());
  sheets[1].id = "other";
  EXPECT_TRUE(validate_canvases(sheets).has_value());
  // A connector names items of its own canvas only.
  sheets[1].items.erase(sheets[1].items.begin());
  // The removed item still exists on the first canvas under the same id, yet the second canvas's
  // connectors may not use it.
  EXPECT_FALSE(validate_canvases(sheets).has_value());
}

}  // namespace
}  // namespace sorvik::storage
