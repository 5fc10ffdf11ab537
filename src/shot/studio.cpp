/*
 * Runs one shot at a time and keeps a spare window ready for the next. start claims a label,
 * captures, then pushes the frame to the spare or creates a window whose page collects it through
 * take_frame; release ends the shot and orders a new spare. shot_lock_ guards the label, frame and
 * bounds, spare_lock_ the spare's state. Calls into the windows object are made with neither lock
 * held.
 */
#include "shot/studio.hpp"

#include <algorithm>

#include "json/writer.hpp"
#include "shot/image.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::shot {
namespace {

// Passes each call on to the wrapped object. It holds a reference and owns nothing, so the wrapped
// object must outlive it.
class Forward final : public ShotWindows {
 public:
  explicit Forward(ShotWindows& to) : to_(to) {}
  bool exists(std::string_view l) override { return to_.exists(l); }
  void focus(std::string_view l) override { to_.focus(l); }
  void destroy(std::string_view l) override { to_.destroy(l); }
  Result<void> create(std::string_view l) override { return to_.create(l); }
  Result<void> emit(std::string_view l, std::string_view e, std::string json) override {
    return to_.emit(l, e, std::move(json));
  }
  bool present(std::string_view l, ScreenRect r) override { return to_.present(l, r); }
  void spawn_blocking(std::function<void()> work) override { to_.spawn_blocking(std::move(work)); }
  void hand_frame(std::string_view l, const Bytes& frame, std::function<void(bool)> done) override {
    to_.hand_frame(l, frame, std::move(done));
  }

 private:
  ShotWindows& to_;
};

}  // namespace

// Gives deferred callbacks a handle they can own after the calling method has returned; it does
// not extend the life of the windows object itself.
std::unique_ptr<ShotWindows> ShotWindows::keep() { return std::make_unique<Forward>(*this); }

// The label is claimed before the capture, so a second start during it finds the shot busy,
// focuses its window if there is one and returns success. The capture runs without the lock, which
// lets release end the shot meanwhile.
Result<void> Studio::start(std::string_view mode, const CaptureFn& capture, ShotWindows& windows) {
  if (!is_shot_mode(mode)) return unexpected(std::string(kUnknownMode));
  std::string label;
  {
    std::unique_lock shot(shot_lock_);
    if (shot_label_) {
      std::string busy = *shot_label_;
      shot.unlock();
      if (windows.exists(busy)) windows.focus(busy);
      return {};
    }
    {
      // Taken while shot_lock_ is held. Code that needs both locks must keep this order, or two
      // threads could deadlock.
      std::lock_guard spare(spare_lock_);
      if (spare_label_) label = std::move(*spare_label_);
      // Moving the string out leaves the optional engaged; the reset is what lets prepare_spare
      // make another.
      spare_label_.reset();
    }
    if (label.empty()) label = next_label();
    shot_label_ = label;
    frame_.reset();
    // release leaves the old bounds in place, so they are cleared here for the new shot.
    bounds_ = {};
  }

  // release does nothing if the shot has already ended, but the window is destroyed either way, so
  // a spare taken for this shot is not left behind.
  auto fail = [&](std::string message) -> Result<void> {
    release(label, windows);
    if (windows.exists(label)) windows.destroy(label);
    return unexpected(std::move(message));
  };

  Result<Captured> captured = unexpected(std::string("Снимок не удался"));
  try {
    captured = capture(mode);
  } catch (const std::exception& e) {
    return fail(std::string("Снимок не удался: ") + e.what());
  }
  if (!captured) return fail(captured.error());
  bool cancelled = false;
  {
    std::lock_guard shot(shot_lock_);
    // A shot released during the capture leaves no label or a newer one. Both differ from ours,
    // and storing the frame then would give it to the wrong shot.
    cancelled = shot_label_ != label;
    if (!cancelled) {
      frame_ = std::move(captured->frame);
      bounds_ = captured->bounds;
    }
  }
  if (cancelled) return fail(std::string(kCancelled));
  // An existing window is normally the spare and gets the frame pushed; for a new one the frame
  // stays in frame_ until its page asks.
  if (windows.exists(label)) hand_over(label, windows);
  else if (auto r = windows.create(label); !r) return fail(r.error());
  return {};
}

void Studio::hand_over(const std::string& label, ShotWindows& windows) {
  // Out of the studio meanwhile: the page cannot fetch it twice, and a shot ended meanwhile
  // cannot free it under the copy.
  std::shared_ptr<Bytes> frame;
  {
    std::lock_guard shot(shot_lock_);
    if (shot_label_ != label || !frame_) return;
    frame = std::make_shared<Bytes>(std::move(*frame_));
    frame_.reset();
  }
  std::shared_ptr<ShotWindows> kept = windows.keep();
  // The callback shares ownership of the frame and the forwarder, so both last until it has run.
  // It also captures `this`, so the studio must outlive it.
  windows.hand_frame(label, *frame, [this, label, frame, kept](bool taken) {
    if (taken) return;
    {
      std::lock_guard shot(shot_lock_);
      // A refused frame is put back only if the same shot is still running; otherwise it is
      // dropped with the callback.
      if (shot_label_ != label) return;
      frame_ = std::move(*frame);
    }
    tell_ready(label, *kept);
  });
}

// If the event cannot be sent, the shot is ended, since a label left in place would make every
// later start report busy.
void Studio::tell_ready(const std::string& label, ShotWindows& windows) {
  if (windows.emit(label, "shot-ready", "null")) return;
  release(label, windows);
  if (windows.exists(label)) windows.destroy(label);
}

// Hands the frame out once: a second call, or a label that is not the current shot, gets empty
// bytes.
Bytes Studio::take_frame(std::string_view label) {
  std::lock_guard shot(shot_lock_);
  if (shot_label_ && *shot_label_ == label && frame_) {
    Bytes out = std::move(*frame_);
    frame_.reset();
    return out;
  }
  return {};
}

// The pin holds an offset from the desktop's corner, then width and height. With bounds -1920, 0,
// 3840 x 1080, the pin 5000, -20, 50, 50 gives x = -1920 + 3839 = 1919, y = 0 and the minimum size
// 100 x 64.
ScreenRect pin_target(ScreenRect b, const std::optional<std::array<std::int32_t, 4>>& pin) {
  if (!pin) return b;
  // std::clamp requires lo <= hi, and a zero-width desktop would give hi = -1, so hi is raised to
  // lo.
  auto clamp = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::clamp(v, lo, std::max(lo, hi)); };
  const auto& p = *pin;
  ScreenRect r;
  r.x = static_cast<std::int32_t>(b.x + clamp(p[0], 0, std::int64_t{b.w} - 1));
  r.y = static_cast<std::int32_t>(b.y + clamp(p[1], 0, std::int64_t{b.h} - 1));
  r.w = static_cast<std::int32_t>(clamp(p[2], 100, 4096));
  r.h = static_cast<std::int32_t>(clamp(p[3], 64, 4096));
  return r;
}

Result<void> Studio::present(std::string_view label, const std::optional<std::array<std::int32_t, 4>>& pin,
                             ShotWindows& windows) {
  ScreenRect bounds;
  {
    std::lock_guard shot(shot_lock_);
    // While the capture still runs there are no bounds to place the window in.
    if (!shot_label_ || *shot_label_ != label || bounds_.w <= 0 || bounds_.h <= 0)
      return unexpected(std::string(kNoShot));
    bounds = bounds_;
  }
  if (!windows.present(label, pin_target(bounds, pin))) return unexpected(std::string(kPresentFailed));
  // Pinning ends the shot but leaves its window open, so another shot can start beside it. Without
  // a pin the shot goes on.
  if (pin) release(label, windows);
  windows.focus(label);
  return {};
}

void Studio::release(std::string_view label, ShotWindows& windows) {
  {
    std::lock_guard shot(shot_lock_);
    // A late call for an earlier shot must not end the current one.
    if (!shot_label_ || *shot_label_ != label) return;
    shot_label_.reset();
    frame_.reset();
  }
  prepare_spare(windows);
}

void Studio::arm(ShotWindows& windows) {
  {
    std::lock_guard spare(spare_lock_);
    armed_ = true;
  }
  prepare_spare(windows);
}

void Studio::prepare_spare(ShotWindows& windows) {
  {
    std::lock_guard spare(spare_lock_);
    if (!armed_ || warming_ || spare_label_) return;
    // Set under the same lock as the test, so two callers cannot both start making a spare.
    warming_ = true;
  }
  std::shared_ptr<ShotWindows> kept = windows.keep();
  windows.spawn_blocking([this, kept] { make_spare(*kept); });
}

void Studio::make_spare(ShotWindows& windows) {
  std::string label = next_label();
  auto made = windows.create(label);
  bool destroy = false;
  {
    std::lock_guard spare(spare_lock_);
    // Cleared on failure too, otherwise no later release could try again.
    warming_ = false;
    if (made && armed_) spare_label_ = label;
    else destroy = made.has_value();
  }
  if (destroy) windows.destroy(label);
}

// Stops further spares but leaves a finished one, which start can still take.
void Studio::disarm() {
  std::lock_guard spare(spare_lock_);
  armed_ = false;
}

std::optional<std::string> Studio::shot_label() {
  std::lock_guard shot(shot_lock_);
  return shot_label_;
}

std::optional<std::string> Studio::spare_label() {
  std::lock_guard spare(spare_lock_);
  return spare_label_;
}

// The main window reaches a shot window with its payload unchanged. A shot window's message goes
// to main whatever target it names, wrapped with its sender: {"source":"shot-1","payload":...}.
// The payload is inserted raw, so it must already be JSON. Other pairs give no route.
std::optional<Routed> route_shot_message(std::string_view caller, std::string_view target, std::string_view payload) {
  if (caller == identity::kMainLabel && is_shot_label(target)) return Routed{std::string(target), std::string(payload)};
  if (is_shot_label(caller)) {
    json::Writer w(json::Keys::declared);
    w.begin_object();
    w.key("source");
    w.string(caller);
    w.key("payload");
    w.raw(payload);
    w.end_object();
    return Routed{std::string(identity::kMainLabel), w.take()};
  }
  return std::nullopt;
}

}  // namespace sorvik::shot
