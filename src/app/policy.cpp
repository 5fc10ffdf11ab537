#include "app/policy.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace sorvik::app {
namespace {

struct Right {
  std::string_view command;
  std::array<std::string_view, 2> patterns;  // empty views unused
};

constexpr std::string_view M = "main", F = "focus-mini", K = "kest-preview", Q = "quick", S = "shot-*";

// Sorted by command name.
constexpr Right kRights[] = {
    {"calendar_notice", {M}}, {"calendars", {M}},        {"care_available", {M}},   {"focus_control", {M, F}},
    {"focus_finished", {M}},  {"focus_sleep", {M}},      {"focus_snapshot", {F}},   {"focus_sync", {M}},
    {"hide_to_tray", {M}},    {"listen_sound", {M}},     {"open_note_link", {M}},   {"preview_open", {K}},
    {"preview_ready", {K}},   {"preview_send", {M}},     {"preview_visible", {K}},  {"quick_config", {M}},
    {"quick_hide", {Q}},      {"quick_message", {M, Q}}, {"quick_show", {M}},       {"set_startup", {M}},
    {"shot_config", {M}},     {"shot_copy", {S}},        {"shot_frame", {S}},       {"shot_message", {M, S}},
    {"shot_present", {S}},    {"shot_save", {S}},        {"shot_start", {M}},       {"startup_status", {M}},
    {"storage", {M}},         {"test_notification", {M}}, {"watch_focus", {M}},
};

const Right* find_right(std::string_view command) {
  auto it = std::lower_bound(std::begin(kRights), std::end(kRights), command,
                             [](const Right& r, std::string_view c) { return r.command < c; });
  return it != std::end(kRights) && it->command == command ? it : nullptr;
}

bool any_matches(std::span<const std::string_view> patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](std::string_view p) { return !p.empty() && label_matches(p, label); });
}

bool local(const Caller& caller) {
  return caller.label.has_value() &&
         is_local_page(caller.view_uri, caller.origin ? std::optional<std::string_view>(*caller.origin) : std::nullopt);
}

}  // namespace

std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  std::string csp = "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc: ";
  csp += kBridgeEndpoint;
  if (!script_hashes.empty()) {
    std::vector<std::string_view> sorted(script_hashes.begin(), script_hashes.end());
    std::sort(sorted.begin(), sorted.end());
    csp += "; script-src 'self'";
    for (auto h : sorted) {
      csp += ' ';
      csp += h;
    }
  }
  return csp;
}

std::span<const std::string_view> command_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const auto& r : kRights) v.push_back(r.command);
    return v;
  }();
  return names;
}

bool label_matches(std::string_view pattern, std::string_view label) {
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == "-*") {
    auto prefix = pattern.substr(0, pattern.size() - 1);
    return label.substr(0, prefix.size()) == prefix;
  }
  return pattern == label;
}

bool command_known(std::string_view command) { return find_right(command) != nullptr; }

bool command_allowed(std::string_view command, std::string_view label) {
  const Right* r = find_right(command);
  return r != nullptr && any_matches(r->patterns, label);
}

bool shell_op_allowed(ShellOp op, std::string_view label) {
  static constexpr std::string_view all[] = {M, F, K, Q, S};
  static constexpr std::string_view destroy[] = {M, S};
  static constexpr std::string_view drag[] = {Q, S};
  switch (op) {
    case ShellOp::listen:
    case ShellOp::unlisten: return any_matches(all, label);
    case ShellOp::destroy: return any_matches(destroy, label);
    case ShellOp::drag: return any_matches(drag, label);
  }
  return false;
}

bool is_local_page(std::string_view view_uri, std::optional<std::string_view> origin) {
  if (!origin || *origin != kAssetOrigin) return false;
  std::string prefix = std::string(kAssetOrigin) + "/";
  return view_uri.substr(0, prefix.size()) == prefix;
}

std::optional<std::string> refuse_command(std::string_view command, const Caller& caller) {
  std::string name(command);
  if (!local(caller)) return "Command " + name + " not allowed on this page";
  if (!command_known(command)) return "Command " + name + " not found";
  if (!command_allowed(command, *caller.label)) return "Command " + name + " not allowed on window " + *caller.label;
  return std::nullopt;
}

std::optional<std::string> refuse_shell_op(ShellOp op, std::string_view op_name, const Caller& caller) {
  std::string name(op_name);
  if (!local(caller)) return "Command " + name + " not allowed on this page";
  if (!shell_op_allowed(op, *caller.label)) return "Command " + name + " not allowed on window " + *caller.label;
  return std::nullopt;
}

}  // namespace sorvik::app
