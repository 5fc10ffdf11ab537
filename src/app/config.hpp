// The application context: identity, the one configured window, the security policy and the
// embedded front-end. Every value is fixed when the program is built.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

#include "app/assets.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::app {

struct Identity {
  std::string_view product = "Sorvik";
  std::string_view version = identity::kVersion;
  int version_major = identity::kVersionMajor, version_minor = identity::kVersionMinor,
      version_patch = identity::kVersionPatch;
  std::string_view identifier = "local.sorvik.desktop";
};

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct WindowConfig {
  std::string label{identity::kMainLabel};
  bool create = true;  // built by the shell at start-up
  std::string page = "index.html";
  std::string title = "Sorvik";
  int width = 1240, height = 820;
  int min_width = 740, min_height = 540;
  bool centered = true;
  bool resizable = true, closable = true;
  bool decorations = true;
  bool fullscreen = false, maximized = false;
  bool visible = true, focus = true, focusable = true;
  bool always_on_top = false, always_on_bottom = false, all_desktops = false;
  bool skip_taskbar = false;
  bool dark_frame = true;
  Rgba background{0x11, 0x12, 0x16, 255};
};

struct AppContext {
  Identity identity;
  std::vector<WindowConfig> windows;
  std::string csp;
  const AssetTable* assets = nullptr;
};

// Builds the context over an asset table; fails only when the table has no entry page.
Result<AppContext> build_context(const AssetTable& assets);

// True when an argument after the program's own path is exactly "--tray".
bool tray_flag(std::span<const std::string_view> args_after_program);

// Start-up's only changes to the window table: "--tray" starts every window hidden and unfocused;
// portable mode leaves building the windows to the setup step.
void apply_start_flags(AppContext& context, bool tray, bool portable);

}  // namespace sorvik::app
