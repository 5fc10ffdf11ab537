// The screenshot studio: the one shot in progress, a hidden shot window kept ready so that a
// capture shows at once, and the commands the shot windows use during a shot. Window work goes
// through `ShotWindows`, which the desktop shell carries out on its event-loop thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "shot/capture.hpp"
#include "shot/frame.hpp"
#include "shot/shortcut.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::shot {

inline constexpr std::string_view kNoShot = "Нет снимка";
inline constexpr std::string_view kUnknownMode = "Неизвестный режим снимка";
inline constexpr std::string_view kCancelled = "Снимок отменён";
inline constexpr std::string_view kPresentFailed = "Не удалось открыть снимок";

class ShotWindows {
 public:
  virtual ~ShotWindows() = default;
  virtual bool exists(std::string_view label) = 0;
  virtual void focus(std::string_view label) = 0;
  virtual void destroy(std::string_view label) = 0;
  // A hidden shot window with this label; its destruction must call Studio::release(label).
  virtual Result<void> create(std::string_view label) = 0;
  virtual Result<void> emit(std::string_view label, std::string_view event, std::string json) = 0;
  // Places the window over `target` on top of every other window, shows it and brings it to the
  // front; false when it could not be shown there.
  virtual bool present(std::string_view label, ScreenRect target) = 0;
  virtual void spawn_blocking(std::function<void()> work) = 0;
  // Hands the frame to the window's page without the page fetching it. `done`, on any thread and
  // maybe at once, gets true once the page took it.
  virtual void hand_frame(std::string_view, const Bytes& /*frame*/, std::function<void(bool)> done) { done(false); }
  // A copy that work on another thread may keep after the call that made it returned. The
  // default forwards to this object, which then has to outlive that work.
  virtual std::unique_ptr<ShotWindows> keep();
};

using CaptureFn = std::function<Result<Captured>(std::string_view mode)>;

class Studio {
 public:
  explicit Studio(std::optional<std::filesystem::path> data_folder = std::nullopt)
      : data_folder_(std::move(data_folder)) {}

  const std::optional<std::filesystem::path>& data_folder() const { return data_folder_; }

  // The event-loop thread, noted when the screenshots attach: window work from any other thread
  // is carried there.
  std::atomic<std::thread::id> main_thread{};

  // `shot_start` once its caller and mode were checked: runs on a worker; captures unless a shot
  // is already under way (that shot's window is focused instead).
  Result<void> start(std::string_view mode, const CaptureFn& capture, ShotWindows& windows);
  // `shot_frame`: the stored frame, once; empty bytes otherwise (also while it is being handed
  // to the page another way).
  Bytes take_frame(std::string_view label);
  // `shot_present`: `pin` is [x, y, w, h] relative to the capture's bounds.
  Result<void> present(std::string_view label, const std::optional<std::array<std::int32_t, 4>>& pin,
                       ShotWindows& windows);
  // Ends the shot of this label if it is the one in progress, and prepares a new spare.
  void release(std::string_view label, ShotWindows& windows);
  // Arms spare windows (the first shortcut configuration) and prepares one.
  void arm(ShotWindows& windows);
  void prepare_spare(ShotWindows& windows);
  // The main window went: no more spares; the caller destroys every shot window.
  void disarm();

  std::string next_label() { return std::string(identity::kShotLabelPrefix) + std::to_string(counter_.fetch_add(1)); }

  // The shortcut in force; only the event-loop thread touches it.
  ShotShortcut shortcut;

  // For tests.
  std::optional<std::string> shot_label();
  std::optional<std::string> spare_label();

 private:
  void make_spare(ShotWindows& windows);
  // The waiting window's page gets the frame in shared memory where it can; else it is told to
  // fetch it.
  void hand_over(const std::string& label, ShotWindows& windows);
  void tell_ready(const std::string& label, ShotWindows& windows);

  std::optional<std::filesystem::path> data_folder_;
  std::atomic<std::uint64_t> counter_{1};

  std::mutex shot_lock_;  // always taken before spare_lock_
  std::optional<std::string> shot_label_;
  std::optional<Bytes> frame_;
  ScreenRect bounds_;

  std::mutex spare_lock_;
  std::optional<std::string> spare_label_;
  bool armed_ = false;
  bool warming_ = false;
};

// `shot_present`'s target rectangle: the whole capture, or the pin clamped into it.
ScreenRect pin_target(ScreenRect bounds, const std::optional<std::array<std::int32_t, 4>>& pin);

// `shot_message`: where the event goes and with what payload, or none when the caller may not.
struct Routed {
  std::string label;
  std::string payload;
};
std::optional<Routed> route_shot_message(std::string_view caller, std::string_view target,
                                         std::string_view payload_json);

}  // namespace sorvik::shot
