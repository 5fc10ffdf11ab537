// The screenshot commands over the shell: window work is carried to the event-loop thread, the
// capture runs on the calling worker.
#include <atomic>
#include <future>
#include <thread>

#include "host/shell.hpp"
#include "host/states.hpp"
#include "json/writer.hpp"
#include "platform/core/shared_memory.hpp"
#include "shot/api.hpp"
#include "shot/desktop_io.hpp"
#include "shot/image.hpp"
#include "shot/studio.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::shot {
namespace {

constexpr std::string_view kNoWindow = "Нет окна снимка";
constexpr std::string_view kNoMain = "Нет главного окна";
// Runs `work` on the event-loop thread and waits for its result; at once when already there.
template <class F>
auto on_main_and_wait(host::Shell& shell, const Studio& studio, F work) -> decltype(work()) {
  using R = decltype(work());
  // Waiting here on the event-loop thread would block the very loop that has to run the task. The
  // id is stored by attach.
  if (studio.main_thread.load() == std::this_thread::get_id()) return work();
  // A packaged_task can only be moved; the shared pointer keeps the posted lambda copyable and the
  // task alive until it has run.
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
  auto result = task->get_future();
  // If the loop takes no more work, the caller gets a default value instead of waiting forever:
  // false for a bool, which reads as no such window or not created.
  if (!shell.post_to_main([task] { (*task)(); })) {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
  }
  return result.get();
}

// The window is created hidden and its size is provisional: ShellShotWindows::present later places
// it by a pixel rectangle.
host::WindowSpec shot_window_spec(std::string_view label) {
  return host::WindowSpec{.label = std::string(label),
                          .title = "Sorvik · Снимок экрана",
                          .width = 800,
                          .height = 600,
                          .decorations = false,
                          .resizable = false,
                          .always_on_top = true,
                          .skip_taskbar = true,
                          .visible = false,
                          .focus_on_map = false};
}

// Gives the studio its window operations on top of the shell. Calls that look up, create, focus,
// place or destroy a window run on the event-loop thread and block the caller until they are done;
// hand_frame posts its work and returns. The object holds only two references, so each command
// makes its own on the stack.
class ShellShotWindows final : public ShotWindows {
 public:
  ShellShotWindows(host::Shell& shell, Studio& studio) : shell_(shell), studio_(studio) {}

  bool exists(std::string_view label) override {
    // Capturing by reference is fine in these methods, because the caller's frame stays in place
    // while it waits for the work.
    std::string l(label);
    return on_main_and_wait(shell_, studio_, [&, l] { return windows() && windows()->exists(l); });
  }
  void focus(std::string_view label) override {
    std::string l(label);
    on_main_and_wait(shell_, studio_, [&, l] {
      if (windows()) windows()->focus(l);
    });
  }
  void destroy(std::string_view label) override {
    std::string l(label);
    on_main_and_wait(shell_, studio_, [&, l] {
      if (windows()) windows()->destroy(l);
    });
  }
  Result<void> create(std::string_view label) override {
    std::string l(label);
    bool made = on_main_and_wait(shell_, studio_, [&, l] {
      host::Windows* w = windows();
      if (w == nullptr || !w->create(shot_window_spec(l))) return false;
      host::Shell* shell = &shell_;
      Studio* studio = &studio_;
      // The handler outlives this adapter, which may be a local of a finished command, so it
      // captures the shell and studio pointers and builds a new adapter when it runs. It is
      // registered in the same task that creates the window, so the loop cannot process a close in
      // between.
      w->on_destroyed(l, [shell, studio, l] {
        ShellShotWindows again(*shell, *studio);
        studio->release(l, again);
      });
      return true;
    });
    if (!made) return unexpected(std::string("Не удалось создать окно снимка"));
    return {};
  }
  Result<void> emit(std::string_view label, std::string_view event, std::string json) override {
    if (!shell_.emit(label, event, std::move(json))) return unexpected(std::string("Окно снимка не отвечает"));
    return {};
  }
  bool present(std::string_view label, ScreenRect r) override {
    std::string l(label);
    return on_main_and_wait(shell_, studio_, [&, l] {
      return windows() != nullptr && windows()->place(l, host::PixelRect{r.x, r.y, r.w, r.h});
    });
  }
  void spawn_blocking(std::function<void()> work) override { shell_.spawn_blocking(std::move(work)); }
  // The copy into shared memory is made here, on the capture's worker; the page is reached from
  // the event-loop thread.
  void hand_frame(std::string_view label, const Bytes& frame, std::function<void(bool)> done) override {
    auto memory = platform::sealed_copy(frame, "sorvik-shot");
    if (!memory) return done(false);
    // The descriptor and the callback are shared so that the lambda can be copied. The callback
    // must also stay reachable here, for the case that posting fails.
    auto fd = std::make_shared<Fd>(std::move(*memory));
    auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
    host::Shell* shell = &shell_;
    // The label is copied because this method returns before the task runs. The callback runs on
    // the calling thread if the copy or the posting failed; otherwise it is used from the
    // event-loop thread.
    bool posted = shell_.post_to_main([shell, l = std::string(label), fd, once] {
      if (host::Windows* w = shell->windows()) w->hand_frame(l, std::move(*fd), std::move(*once));
      else (*once)(false);
    });
    if (!posted) (*once)(false);
  }
  // The shell and the studio live as long as the process, so a copy is all a later task needs.
  std::unique_ptr<ShotWindows> keep() override { return std::make_unique<ShellShotWindows>(shell_, studio_); }

 private:
  host::Windows* windows() { return shell_.windows(); }
  host::Shell& shell_;
  Studio& studio_;
};

// Presents the shell's hot-key service through the interface the studio's shortcut works with. The
// service is borrowed, not owned.
class ShellHotKeys final : public HotKeyRegistry {
 public:
  explicit ShellHotKeys(host::HotKeyService& keys) : keys_(keys) {}
  bool register_hot_key(int id, unsigned modifiers, std::uint16_t key) override {
    return keys_.register_hot_key(id, modifiers, key);
  }
  void unregister_hot_key(int id) override { keys_.unregister_hot_key(id); }

 private:
  host::HotKeyService& keys_;
};

// Expects register_studio to have run for this shell's states.
Studio& studio_of(host::Shell& shell) { return shell.states().get<Studio>(); }

}  // namespace

void register_studio(host::ManagedStates& states, std::optional<std::filesystem::path> data_folder) {
  states.manage(std::make_unique<Studio>(std::move(data_folder)));
}

std::type_index studio_type() { return typeid(Studio); }

std::optional<std::filesystem::path> studio_data_folder(host::ManagedStates& states) {
  return states.get<Studio>().data_folder();
}

bool is_shot_window(std::string_view label) { return is_shot_label(label); }

Result<void> start(host::Shell& shell, std::string_view caller, std::string_view mode) {
  if (caller != identity::kMainLabel) return unexpected(std::string(kNoAccess));
  if (!is_shot_mode(mode)) return unexpected(std::string(kUnknownMode));
  // Without windows (the headless shell) a capture would have nowhere to go.
  if (shell.windows() == nullptr) return unexpected(std::string(kNoWindow));
  Studio& studio = studio_of(shell);
  ShellShotWindows windows(shell, studio);
  // The capture is passed as a function. It opens its own X connection, so it can run on a worker
  // thread without touching the toolkit's display.
  return studio.start(mode, capture_screen, windows);
}

Result<Bytes> frame(host::Shell& shell, std::string_view caller) {
  // Only a shot window may ask, and its own label picks the frame, so it cannot name another
  // window's.
  if (!is_shot_label(caller)) return unexpected(std::string(kNoAccess));
  return studio_of(shell).take_frame(caller);
}

Result<void> present(host::Shell& shell, std::string_view caller, const Pin& pin) {
  Studio& studio = studio_of(shell);
  ShellShotWindows windows(shell, studio);
  if (shell.windows() == nullptr || shell.windows()->native(caller) == nullptr) {
    // Checked after the shot itself, as the window handle is.
    if (!studio.shot_label() || *studio.shot_label() != caller) return unexpected(std::string(kNoShot));
    // Reached only when the caller is the current shot but its native window is missing.
    return unexpected(std::string(kNoWindow));
  }
  return studio.present(caller, pin, windows);
}

Result<void> message(host::Shell& shell, std::string_view caller, std::string_view target, std::string payload) {
  // The routing decides whether this caller may write to the target. The message goes to the label
  // and payload it returns, not to the raw arguments.
  auto routed = route_shot_message(caller, target, payload);
  if (!routed) return unexpected(std::string(kNoAccess));
  if (!shell.emit(routed->label, "shot-message", std::move(routed->payload)))
    return unexpected(std::string("Окно не отвечает"));
  return {};
}

Result<void> copy(host::Shell& shell, std::string_view caller, std::span<const std::uint8_t> body) {
  if (shell.windows() == nullptr || shell.windows()->native(caller) == nullptr)
    return unexpected(std::string(kNoWindow));
  return copy_image_to_clipboard(body);
}

void save(host::Shell& shell, std::string_view caller, Bytes body, std::function<void(Result<bool>)> done) {
  void* parent = shell.windows() ? shell.windows()->native(caller) : nullptr;
  // Without a window to attach the dialog to, the callback gets its error before this function
  // returns.
  if (parent == nullptr) return done(unexpected(std::string(kNoWindow)));
  save_png_dialog(static_cast<GtkWindow*>(parent), std::move(body), std::move(done));
}

Result<void> configure_shortcut(host::Shell& shell, std::string_view caller, std::string_view shortcut) {
  if (caller != identity::kMainLabel) return unexpected(std::string(kNoAccess));
  host::HotKeyService* keys = shell.hot_keys();
  // The shortcut serves the main window, so nothing is registered while that window does not
  // exist.
  if (keys == nullptr || shell.windows() == nullptr || !shell.windows()->exists(identity::kMainLabel))
    return unexpected(std::string(kNoMain));
  Studio& studio = studio_of(shell);
  ShellShotWindows windows(shell, studio);
  // The counterpart is disarm, which the handler set in attach calls when the main window is
  // destroyed.
  studio.arm(windows);
  ShellHotKeys registry(*keys);
  return studio.shortcut.configure(shortcut, registry);
}

// Must run on the event-loop thread: the id stored here is what on_main_and_wait compares with. It
// is stored before the window check, so it is set even when this returns an error.
Result<void> attach(host::Shell& shell) {
  if (Studio* studio = shell.states().try_get<Studio>()) studio->main_thread.store(std::this_thread::get_id());
  install_capture_error_handler();
  host::Windows* windows = shell.windows();
  if (windows == nullptr || !windows->exists(identity::kMainLabel)) return unexpected(std::string(kNoMain));
  host::Shell* s = &shell;
  if (host::HotKeyService* keys = shell.hot_keys()) {
    // Both ids raise the same intent, so it does not matter which of the two is registered at the
    // moment.
    keys->on_hot_key(kShotHotKeyA, [s] { emit_shot_intent(*s); });
    keys->on_hot_key(kShotHotKeyB, [s] { emit_shot_intent(*s); });
  }
  // Shot windows do not outlive the main window. The studio is disarmed first; destroying each
  // shot window then runs its own handler, which releases the shot.
  windows->on_destroyed(identity::kMainLabel, [s] {
    studio_of(*s).disarm();
    host::Windows* w = s->windows();
    if (w == nullptr) return;
    for (const auto& label : w->labels())
      if (is_shot_label(label)) w->destroy(label);
  });
  return {};
}

void emit_shot_intent(host::Shell& shell) {
  // Stops only when there are windows but the main one is gone. A shell without any windows still
  // gets the event.
  if (shell.windows() != nullptr && !shell.windows()->exists(identity::kMainLabel)) return;
  shell.emit(identity::kMainLabel, "shot-intent", "null");
}

}  // namespace sorvik::shot
