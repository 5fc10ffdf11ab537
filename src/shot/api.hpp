// What the command table calls of the screenshot feature. The shell is passed in; the studio is
// the managed state registered by `register_studio`.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "base/result.hpp"

namespace sorvik::host {
class Shell;
class ManagedStates;
}  // namespace sorvik::host

namespace sorvik::shot {

using Bytes = std::vector<std::uint8_t>;
using Pin = std::optional<std::array<std::int32_t, 4>>;

void register_studio(host::ManagedStates& states, std::optional<std::filesystem::path> data_folder);
std::type_index studio_type();
std::optional<std::filesystem::path> studio_data_folder(host::ManagedStates& states);

// A label of a shot window: "shot-" first.
bool is_shot_window(std::string_view label);

// `shot_start` (on a worker), `shot_frame`, `shot_present`, `shot_message` (event-loop thread).
Result<void> start(host::Shell& shell, std::string_view caller, std::string_view mode);
Result<Bytes> frame(host::Shell& shell, std::string_view caller);
Result<void> present(host::Shell& shell, std::string_view caller, const Pin& pin);
Result<void> message(host::Shell& shell, std::string_view caller, std::string_view target, std::string payload_json);

// `shot_copy` and `shot_save` once the caller was checked and the body is binary.
Result<void> copy(host::Shell& shell, std::string_view caller, std::span<const std::uint8_t> body);
void save(host::Shell& shell, std::string_view caller, Bytes body, std::function<void(Result<bool>)> done);

// `shot_config`.
Result<void> configure_shortcut(host::Shell& shell, std::string_view caller, std::string_view shortcut);

// Start-up, after the main window exists: "Нет главного окна" without it.
Result<void> attach(host::Shell& shell);
// The shortcut and the tray's screenshot entry: asks the main window to start a shot.
void emit_shot_intent(host::Shell& shell);

}  // namespace sorvik::shot
