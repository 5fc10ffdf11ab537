// Two times in Unix milliseconds shared between the focus commands, the main window's handling and
// the ticker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace sorvik::host {

struct TimeCells {
  // The focus deadline the ticker watches; 0 when none. `watch_focus` stores it.
  std::atomic<std::uint64_t> focus_deadline{0};
  // The latest system suspend; 0 until the first. Written by the main window's handling.
  std::atomic<std::uint64_t> last_suspend_at{0};

  // The ticker's check: when a deadline is set and `now_ms` is at or past it, clears it with one
  // compare-and-swap and gives it back, so that each deadline fires once and a deadline stored
  // meanwhile survives for the next pass.
  std::optional<std::uint64_t> take_passed_deadline(std::uint64_t now_ms);
};

// The current Unix time in milliseconds; 0 when the clock reads before 1970.
std::uint64_t unix_millis_now();

}  // namespace sorvik::host
