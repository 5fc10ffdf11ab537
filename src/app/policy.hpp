// The fixed policies between the pages and the native side: the content security policy, the
// origin check, and the shell's own operations per window. Command rights live in the command table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sorvik::app {

inline constexpr std::string_view kAssetOrigin = "sorvik://localhost";
inline constexpr std::string_view kBridgeEndpoint = "ipc://localhost";

// The configured directives, then "script-src" made of "'self'" and the script hashes (sorted as
// text) when there are any.
std::string content_security_policy(std::span<const std::string_view> script_hashes);

// The shell's own operations that pages may use.
enum class ShellOp { listen, unlisten, destroy, drag };
bool shell_op_allowed(ShellOp op, std::string_view label);

// One of our own pages: the web view shows an address under "sorvik://localhost/" and the request
// comes from the origin "sorvik://localhost".
bool is_local_page(std::string_view view_uri, std::optional<std::string_view> origin);

// Who made a call, as the shell knows it from its own map of web views.
struct Caller {
  std::optional<std::string> label;  // none for a web view that is not one of our windows
  std::string view_uri;
  std::optional<std::string> origin;  // the request's Origin header
};

// The check before any command runs: none when the call may go on, else the refusal text.
std::optional<std::string> refuse_command(std::string_view command, const Caller& caller);
std::optional<std::string> refuse_shell_op(ShellOp op, std::string_view op_name, const Caller& caller);

}  // namespace sorvik::app
