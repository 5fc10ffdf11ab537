// A shell and responder for tests: answers are recorded and can be waited for; blocking work runs
// on threads of its own, joined when the shell ends.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatch.hpp"
#include "commands/states.hpp"
#include "host/shell.hpp"
#include "host/windows.hpp"
#include "json/json.hpp"

namespace sorvik::commands::testing {

// Holds the first answer only, with the thread that gave it, while `answers` counts them all, so a
// test can notice a second answer.
struct Outcome {
  enum class Kind { none, json, bytes, refused } kind = Kind::none;
  std::string text;  // the JSON text or the refusal
  host::Bytes bytes;
  std::thread::id thread;
  int answers = 0;
};

// Shared by the responder and the waiting caller; `lock` guards both the outcome and the flag.
struct Mailbox {
  std::mutex lock;
  std::condition_variable changed;
  Outcome outcome;
  bool responder_gone = false;

  // Blocks with no time limit until an answer arrives or the responder is destroyed. In the second
  // case the copy returned has kind none and 0 answers, which is how a test sees a call that was
  // never answered.
  Outcome wait() {
    std::unique_lock g(lock);
    changed.wait(g, [&] { return outcome.kind != Outcome::Kind::none || responder_gone; });
    return outcome;
  }
};

class RecordingResponder final : public host::Responder {
 public:
  explicit RecordingResponder(std::shared_ptr<Mailbox> box) : box_(std::move(box)) {}
  // Wakes the waiter even if nothing was answered. The mailbox outlives this body because `box_`
  // still shares ownership of it until the members are destroyed.
  ~RecordingResponder() override {
    std::lock_guard g(box_->lock);
    box_->responder_gone = true;
    box_->changed.notify_all();
  }
  void json(std::string text) override { put(Outcome::Kind::json, std::move(text), {}); }
  void bytes(host::Bytes data) override { put(Outcome::Kind::bytes, {}, std::move(data)); }
  void refuse(std::string message) override { put(Outcome::Kind::refused, std::move(message), {}); }

 private:
  // The three answer kinds meet here. A later answer raises the count but leaves the first one's
  // kind, text, bytes and thread as they were.
  void put(Outcome::Kind kind, std::string text, host::Bytes data) {
    std::lock_guard g(box_->lock);
    ++box_->outcome.answers;
    if (box_->outcome.kind == Outcome::Kind::none) {
      box_->outcome.kind = kind;
      box_->outcome.text = std::move(text);
      box_->outcome.bytes = std::move(data);
      box_->outcome.thread = std::this_thread::get_id();
    }
    box_->changed.notify_all();
  }
  std::shared_ptr<Mailbox> box_;
};

// The main window and the reminder popup on one monitor; the popup's shape can be refused.
class TwoWindows final : public host::Windows {
 public:
  // The transparent comparison lets the lookups below take a string_view without building a
  // string.
  std::set<std::string, std::less<>> wins{"main", "kest-preview"};
  bool shape_fails = false;
  bool create(const host::WindowSpec& spec) override { return wins.insert(spec.label).second; }
  bool exists(std::string_view label) override { return wins.find(label) != wins.end(); }
  std::vector<std::string> labels() override { return {wins.begin(), wins.end()}; }
  void show(std::string_view) override {}
  void hide(std::string_view) override {}
  void destroy(std::string_view label) override {
    if (auto it = wins.find(label); it != wins.end()) wins.erase(it);
  }
  void focus(std::string_view) override {}
  // Only tells whether the window exists; the rectangle is not kept.
  bool place(std::string_view label, host::PixelRect) override { return exists(label); }
  void* native(std::string_view) override { return nullptr; }
  void on_destroyed(std::string_view, std::function<void()>) override {}
  void on_close_request(std::string_view, std::function<void()>) override {}
  std::optional<Monitor> monitor_of(std::string_view) override { return Monitor{{0, 0, 1920, 1040}, 1}; }
  bool set_region(std::string_view label, const std::vector<host::PixelRect>&) override {
    return exists(label) && !shape_fails;
  }
  // Existing windows share the handle 7, so it shows presence and cannot tell one window from
  // another.
  std::uint64_t handle(std::string_view label) override { return exists(label) ? 7 : 0; }
};

class TestShell final : public host::Shell {
 public:
  TestShell() { commands::register_states(states_, std::nullopt); }
  ~TestShell() override {
    // Joining in the destructor body keeps the states, events and lock alive until the workers
    // have finished with them.
    for (auto& t : threads_) t.join();
  }
  bool emit(std::string_view label, std::string_view event, std::string json) override {
    // Workers may emit at the same time, hence the lock. Tests read `events` without it, so they
    // should look once no worker can still be emitting.
    std::lock_guard g(lock_);
    events.push_back({std::string(label), std::string(event), std::move(json)});
    return true;
  }
  // Recorded once under the label "*", not once per window. `emit` takes the lock itself, and the
  // mutex is not recursive, so it must not be held here.
  void emit_all(std::string_view event, std::string json) override { emit("*", event, std::move(json)); }
  // Runs the work at once on the calling thread, so work posted from a worker stays on that
  // worker.
  bool post_to_main(std::function<void()> work) override {
    work();
    return true;
  }
  // The thread is kept for the destructor to join; destroying a joinable std::thread would end the
  // program.
  void spawn_blocking(std::function<void()> work) override {
    std::lock_guard g(lock_);
    threads_.emplace_back(std::move(work));
  }
  host::ManagedStates& states() override { return states_; }
  // Null until a test sets the pointer, which the shell does not own; the object must outlive its
  // use here.
  host::Windows* windows() override { return fake_windows; }

  // The window operations a test gives the shell; none by default.
  host::Windows* fake_windows = nullptr;
  // The clipboard a test gives the shell; none by default.
  host::Clipboard* clipboard() override { return clipboard_service; }
  host::Clipboard* clipboard_service = nullptr;

  struct Event {
    std::string label, name, payload;
  };
  std::vector<Event> events;

 private:
  std::mutex lock_;
  std::vector<std::thread> threads_;
  host::ManagedStates states_;
};

// One call through the dispatcher as the window `window`, with JSON arguments; its answer.
inline Outcome call(TestShell& shell, std::string name, std::string_view args, std::string window) {
  auto box = std::make_shared<Mailbox>();
  host::Invocation c;
  c.name = std::move(name);
  // The parse result is dereferenced unchecked, so `args` must be valid JSON.
  c.payload = *json::parse(args);
  c.window = std::move(window);
  c.responder = std::make_unique<RecordingResponder>(box);
  c.shell = &shell;
  dispatch_command(c);
  // If the dispatcher left the responder here, dropping it marks the mailbox and lets the wait
  // end; if it was moved away for later work, this does nothing and the wait lasts until that work
  // is done.
  c.responder.reset();
  return box->wait();
}

}  // namespace sorvik::commands::testing
