/*
 * Builds the pages' content security policy and decides whether a call from a page may go on. Both
 * refusal checks first ask whether the caller is a known window showing a local page, and only
 * then look at rights by window label. A refusal is returned as text for the caller, and no text
 * means the call may proceed.
 */
#include "app/policy.hpp"

#include <algorithm>
#include <vector>

#include "commands/dispatch.hpp"
#include "commands/table.hpp"
#include "host/labels.hpp"

namespace sorvik::app {
namespace {

bool local(const Caller& caller) {
  return caller.label.has_value() &&
         is_local_page(caller.view_uri, caller.origin ? std::optional<std::string_view>(*caller.origin) : std::nullopt);
}

}  // namespace

std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  std::string csp =
      "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc: ";
  csp += kBridgeEndpoint;
  if (!script_hashes.empty()) {
    // Sorting a copy makes the policy text independent of the order in which the hashes are
    // passed.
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

bool shell_op_allowed(ShellOp op, std::string_view label) {
  using host::kinds_of;
  using K = host::WindowKind;
  switch (op) {
    case ShellOp::listen:
    case ShellOp::unlisten: return host::window_kind(label).has_value();
    case ShellOp::destroy: return host::label_in(kinds_of(K::main, K::shot), label);
    case ShellOp::drag: return host::label_in(kinds_of(K::quick, K::shot), label);
  }
  return false;
}

bool is_local_page(std::string_view view_uri, std::optional<std::string_view> origin) {
  if (!origin || *origin != kAssetOrigin) return false;
  // The closing slash is part of the prefix, so a host that merely begins with "localhost" doesn't
  // match, nor does the bare origin.
  std::string prefix = std::string(kAssetOrigin) + "/";
  return view_uri.substr(0, prefix.size()) == prefix;
}

std::optional<std::string> refuse_command(std::string_view command, const Caller& caller) {
  std::string name(command);
  // This comes first: a foreign page gets the same refusal whether or not the command exists, and
  // the label read further down is known to be present.
  if (!local(caller)) return "Command " + name + " not allowed on this page";
  if (commands::find_command(command) == nullptr) return commands::command_not_found(command);
  if (!commands::command_allowed(command, *caller.label))
    return "Command " + name + " not allowed on window " + *caller.label;
  return std::nullopt;
}

std::optional<std::string> refuse_shell_op(ShellOp op, std::string_view op_name, const Caller& caller) {
  std::string name(op_name);
  if (!local(caller)) return "Command " + name + " not allowed on this page";
  if (!shell_op_allowed(op, *caller.label)) return "Command " + name + " not allowed on window " + *caller.label;
  return std::nullopt;
}

}  // namespace sorvik::app
