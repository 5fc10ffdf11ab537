/*
 * Converts the folder to a file URI and asks GIO to launch the default handler for it, returning
 * GLib's message on failure.
 */
#include "platform/core/open_folder.hpp"

#include <gio/gio.h>

namespace sorvik::platform {

Result<void> open_folder(const std::filesystem::path& folder) {
  GError* error = nullptr;
  // GLib makes file URIs from absolute paths only, so a relative folder ends in the error branch.
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &error);
  if (uri == nullptr) {
    std::string text = error != nullptr ? error->message : "invalid folder";
    g_clear_error(&error);
    return sorvik::unexpected(std::move(text));
  }
  gboolean started = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  if (!started) {
    std::string text = error != nullptr ? error->message : "no file manager";
    g_clear_error(&error);
    return sorvik::unexpected(std::move(text));
  }
  return {};
}

}  // namespace sorvik::platform
