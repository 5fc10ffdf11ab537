/*
 * Takes a passed deadline out of its shared cell, and reads the system clock in Unix milliseconds.
 */
#include "host/time_cells.hpp"

#include <chrono>

namespace sorvik::host {

std::optional<std::uint64_t> TimeCells::take_passed_deadline(std::uint64_t now_ms) {
  std::uint64_t deadline = focus_deadline.load();
  if (deadline == 0 || now_ms < deadline) return std::nullopt;
  // Fails if, say, 1000 was loaded but 5000 has been stored since; 5000 then stays.
  if (!focus_deadline.compare_exchange_strong(deadline, 0)) return std::nullopt;
  return deadline;
}

std::uint64_t unix_millis_now() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace sorvik::host
