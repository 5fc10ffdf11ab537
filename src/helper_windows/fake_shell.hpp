// A shell with windows and shortcuts kept in memory, for the tests of the helper windows.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "helper_windows/api.hpp"
#include "host/shell.hpp"
#include "host/states.hpp"
#include "host/window_states.hpp"

namespace sorvik::windows::testing {

// Models windows as map entries plus a front handle and a set of handles on screen. Tests read
// these fields directly and set the failure flags to drive the error paths.
class FakeWindows final : public host::Windows {
 public:
  struct Win {
    host::WindowSpec spec;
    bool visible = false;
    std::uint64_t handle = 0;
    std::vector<host::PixelRect> region;
    host::PixelRect placed;
    int presented = 0, dragged = 0;
    std::vector<std::function<void()>> destroyed;
    std::function<void()> close_instead;
  };
  std::map<std::string, Win, std::less<>> wins;
  std::vector<std::string> log;  // shows, hides, activations in order
  std::uint64_t front = 0;       // the window in front
  // Kept apart from a window's `visible` flag and consulted by `viewable`; tests can add handles
  // of windows that are not in the map.
  std::set<std::uint64_t> on_screen;
  std::optional<Monitor> monitor = Monitor{{0, 0, 1920, 1040}, 1};
  bool shape_fails = false, place_fails = false;
  std::uint64_t next_handle = 100;
  // Pages started on demand, and timers (none kept unless `timers_on`), fired by the test.
  std::vector<std::string> started;
  bool timers_on = false;
  std::vector<std::pair<unsigned, std::function<void()>>> timers;

  bool start_page(std::string_view label) override {
    if (!exists(label)) return false;
    started.emplace_back(label);
    return true;
  }
  // With `timers_on` false the work is dropped and the caller is told so. Otherwise it is queued
  // with its delay, and no real time passes.
  bool after(unsigned ms, std::function<void()> work) override {
    if (!timers_on) return false;
    timers.emplace_back(ms, std::move(work));
    return true;
  }
  void fire_timers() {
    // The queue is emptied before anything runs, so a timer set by one of these callbacks waits
    // for the next call instead of changing the list being walked. Delays are ignored: the
    // callbacks run in the order they were added.
    auto due = std::exchange(timers, {});
    for (auto& [_, work] : due) work();
  }

  // A label already in use is refused and its window left untouched. Handles count up from 100 and
  // are not reused. The visible flag is copied from the spec, but `on_screen` and the log do not
  // change.
  bool create(const host::WindowSpec& spec) override {
    if (wins.count(spec.label)) return false;
    Win w;
    w.spec = spec;
    w.visible = spec.visible;
    w.handle = next_handle++;
    wins.emplace(spec.label, std::move(w));
    return true;
  }
  bool exists(std::string_view label) override { return wins.find(label) != wins.end(); }
  std::vector<std::string> labels() override {
    std::vector<std::string> out;
    for (const auto& [label, _] : wins) out.push_back(label);
    return out;
  }
  void show(std::string_view label) override {
    if (Win* w = find(label)) {
      w->visible = true;
      on_screen.insert(w->handle);
      log.push_back("show " + std::string(label));
    }
  }
  void hide(std::string_view label) override {
    if (Win* w = find(label)) {
      w->visible = false;
      on_screen.erase(w->handle);
      // Only the window in front gives up the front; hiding another leaves it alone. No other
      // window is brought forward, so the front becomes 0.
      if (front == w->handle) front = 0;
      log.push_back("hide " + std::string(label));
    }
  }
  void destroy(std::string_view label) override {
    auto it = wins.find(label);
    if (it == wins.end()) return;
    // The callbacks live inside the entry, so they are moved out before it is erased. They then
    // run with the window already gone from the map and may safely create or destroy windows
    // themselves.
    auto done = std::move(it->second.destroyed);
    wins.erase(it);
    for (auto& d : done) d();
  }
  // Also shows the window, so the log gains a "show" line; `present` comes through here too and
  // adds its own count.
  void focus(std::string_view label) override {
    if (Win* w = find(label)) {
      show(label);
      front = w->handle;
    }
  }
  bool place(std::string_view label, host::PixelRect r) override { return place_passive(label, r); }
  void* native(std::string_view) override { return nullptr; }
  void on_destroyed(std::string_view label, std::function<void()> done) override {
    if (Win* w = find(label)) w->destroyed.push_back(std::move(done));
  }
  // Keeps one handler, the latest, whereas `on_destroyed` gathers a list.
  void on_close_request(std::string_view label, std::function<void()> instead) override {
    if (Win* w = find(label)) w->close_instead = std::move(instead);
  }
  void present(std::string_view label) override {
    if (Win* w = find(label)) {
      ++w->presented;
      focus(label);
    }
  }
  void begin_drag(std::string_view label) override {
    if (Win* w = find(label)) ++w->dragged;
  }
  std::optional<Monitor> monitor_of(std::string_view) override { return monitor; }
  bool set_region(std::string_view label, const std::vector<host::PixelRect>& rects) override {
    Win* w = find(label);
    // A refused shape leaves the earlier region in place.
    if (w == nullptr || shape_fails) return false;
    w->region = rects;
    return true;
  }
  // Puts the window on screen without touching `front`, so a test can check that placing a popup
  // takes no focus. A failure changes nothing and logs nothing.
  bool place_passive(std::string_view label, host::PixelRect r) override {
    Win* w = find(label);
    if (w == nullptr || place_fails) return false;
    w->placed = r;
    w->visible = true;
    on_screen.insert(w->handle);
    log.push_back("place " + std::string(label));
    return true;
  }
  std::uint64_t handle(std::string_view label) override {
    Win* w = find(label);
    return w ? w->handle : 0;
  }
  std::uint64_t foreground() override { return front; }
  bool viewable(std::uint64_t h) override { return on_screen.count(h) != 0; }
  // Takes the handle as given, without looking for a window that has it, so a test can use one
  // that stands for another program's window.
  void activate(std::uint64_t h) override {
    front = h;
    log.push_back("activate " + std::to_string(h));
  }

  // Map entries do not move, so the pointer stays good until that window is destroyed, even if
  // others are created.
  Win* find(std::string_view label) {
    auto it = wins.find(label);
    return it == wins.end() ? nullptr : &it->second;
  }
  bool visible(std::string_view label) {
    Win* w = find(label);
    return w != nullptr && w->visible;
  }
};

// Keeps hot keys by id, with the combination and the handler stored separately, so either may be
// set first.
class FakeKeys final : public host::HotKeyService {
 public:
  std::map<int, std::pair<unsigned, std::uint16_t>> held;  // id → combination
  std::set<std::pair<unsigned, std::uint16_t>> taken_elsewhere;
  std::map<int, std::function<void()>> handlers;
  std::vector<std::string> log;

  bool register_hot_key(int id, unsigned modifiers, std::uint16_t key) override {
    // Listing a combination here imitates another program holding it. Ctrl+Alt+Space, for example,
    // is {3, 0x20}, since 2 | 1 is 3. A refusal is not logged and leaves what the id held before.
    if (taken_elsewhere.count({modifiers, key})) return false;
    held[id] = {modifiers, key};
    log.push_back("register " + std::to_string(id));
    return true;
  }
  // The handler stays, so registering the id again makes it work without setting the handler anew.
  void unregister_hot_key(int id) override {
    held.erase(id);
    log.push_back("unregister " + std::to_string(id));
  }
  void on_hot_key(int id, std::function<void()> pressed) override { handlers[id] = std::move(pressed); }
  void press(int id) {
    // Needs both a held combination and a handler; otherwise the press does nothing.
    if (held.count(id) && handlers.count(id)) handlers[id]();
  }
};

// Runs everything on the calling thread, so effects can be checked as soon as a call returns, with
// no waiting or locks.
class FakeShell final : public host::Shell {
 public:
  FakeShell() {
    states_.manage(std::make_unique<host::Snapshot>());
    states_.manage(std::make_unique<host::Ready>());
    states_.manage(std::make_unique<Helpers>());
    win.create({.label = "main", .title = "Sorvik", .always_on_top = false, .visible = true});
    // Creating a window sets only its visible flag, so the main window, whose handle is 100, is
    // added to the screen by hand.
    win.on_screen.insert(win.handle("main"));
  }
  struct Event {
    std::string label, name, payload;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> events;
  bool emit_fails = false;
  FakeWindows win;
  FakeKeys keys;
  // When set, the shell offers neither windows nor hot keys, for testing callers that must cope
  // with null services.
  bool headless = false;

  bool emit(std::string_view label, std::string_view event, std::string json) override {
    // A failed emit records nothing, so `events` holds only what was accepted.
    if (emit_fails) return false;
    events.push_back({std::string(label), std::string(event), std::move(json)});
    return true;
  }
  void emit_all(std::string_view event, std::string json) override { emit("*", event, std::move(json)); }
  bool post_to_main(std::function<void()> work) override {
    work();
    return true;
  }
  void spawn_blocking(std::function<void()> work) override { work(); }
  host::ManagedStates& states() override { return states_; }
  host::Windows* windows() override { return headless ? nullptr : &win; }
  host::HotKeyService* hot_keys() override { return headless ? nullptr : &keys; }

  // The three helper windows as the set-up makes them.
  void set_up() {
    (void)create_preview_window(*this);
    (void)create_focus_mini_window(*this);
    (void)create_quick_window(*this);
  }

 private:
  host::ManagedStates states_;
};

}  // namespace sorvik::windows::testing
