/*
 * Builds the start-up context over the embedded assets, which it only points to and which must
 * therefore outlive it, and lets the start flags adjust its window table.
 */
#include "app/config.hpp"

#include <algorithm>

#include "app/policy.hpp"

namespace sorvik::app {

Result<AppContext> build_context(const AssetTable& assets) {
  if (assets.find("/index.html") == nullptr) return sorvik::unexpected(std::string("the front-end has no /index.html"));
  AppContext context;
  // The default member values of WindowConfig are the whole description of the main window.
  context.windows.push_back(WindowConfig{});
  context.csp = content_security_policy(assets.script_hashes);
  context.assets = &assets;
  return context;
}

bool tray_flag(std::span<const std::string_view> args_after_program) {
  return std::any_of(args_after_program.begin(), args_after_program.end(),
                     [](std::string_view a) { return a == "--tray"; });
}

void apply_start_flags(AppContext& context, bool tray, bool portable) {
  for (auto& w : context.windows) {
    if (tray) {
      w.visible = false;
      w.focus = false;
    }
    if (portable) w.create = false;
  }
}

}  // namespace sorvik::app
