// The states of the helper windows and of screenshots, shared between their commands and the
// windows themselves.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>

#include "json/json.hpp"

namespace sorvik::host {

// The focus timer's last snapshot, JSON null until the main window sends one.
struct Snapshot {
  std::mutex lock;
  json::Value value;
};

// Whether the reminder preview window listens.
struct Ready {
  std::atomic<bool> value{false};
};

}  // namespace sorvik::host
