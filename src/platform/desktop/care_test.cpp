#include "platform/desktop/care.hpp"

#include <gtest/gtest.h>

namespace sorvik::platform {
namespace {

using Front = CareFacts::Front;

CareFacts facts(Front front, std::optional<Rect> rect = std::nullopt) {
  CareFacts f;
  f.idle_ms = 1000;
  f.front = front;
  f.front_rect = rect;
  f.monitor = Rect{0, 0, 1920, 1080};
  return f;
}

TEST(CareAllowed, Table) {
  auto idle = [](std::uint64_t ms) {
    CareFacts f = facts(Front::caller);
    f.idle_ms = ms;
    return f;
  };
  auto saver = facts(Front::caller);
  saver.screen_saver_on = true;
  auto fullscreen_flag = facts(Front::other, Rect{100, 100, 200, 200});
  fullscreen_flag.front_fullscreen = true;
  auto no_idle = facts(Front::caller);
  no_idle.idle_ms.reset();
  struct Case {
    const char* what;
    CareFacts f;
    bool inside;
    bool allowed;
  } cases[] = {
      {"our window in front", facts(Front::caller), false, true},
      {"our window in front, inside", facts(Front::caller), true, true},
      {"the desktop in front", facts(Front::desktop), false, true},
      {"the desktop in front, inside", facts(Front::desktop), true, false},
      {"a small window of another program", facts(Front::other, Rect{100, 100, 800, 600}), false, true},
      {"a small window of another program, inside", facts(Front::other, Rect{100, 100, 800, 600}), true, false},
      {"a window covering the monitor", facts(Front::other, Rect{0, 0, 1920, 1080}), false, false},
      {"a window larger than the monitor", facts(Front::other, Rect{-5, -5, 1930, 1090}), false, false},
      {"one pixel short on the right", facts(Front::other, Rect{0, 0, 1919, 1080}), false, true},
      {"one pixel down", facts(Front::other, Rect{0, 1, 1920, 1080}), false, true},
      {"a window that says it is full screen", fullscreen_flag, false, false},
      {"nothing in front", facts(Front::none), false, false},
      {"299999 ms idle", idle(299999), false, true},
      {"300000 ms idle", idle(300000), false, false},
      {"idle time unknown", no_idle, false, false},
      {"screen saver on", saver, false, false},
      {"another window without its size", facts(Front::other), false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(care_allowed(c.f, c.inside), c.allowed) << c.what;
}

}  // namespace
}  // namespace sorvik::platform
