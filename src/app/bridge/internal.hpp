// What the parts of the bridge share: the views and pending calls, and the way a scheme request
// is answered.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/bridge/bridge.hpp"

namespace sorvik::app::bridge_detail {

inline constexpr std::string_view kShellPrefix = "/__shell/";

std::string json_string(std::string_view text);
std::string valid_utf8(std::string_view text);
bool valid_event_name(std::string_view name);
// Whether the view shows one of our own pages (sorvik://localhost/...); false without a view.
bool shows_our_page(WebKitWebView* view);
// Finishes a scheme request with this status and body (the reference to `body` is taken).
void finish(WebKitURISchemeRequest* request, guint status, const char* reason, const char* type, GBytes* body,
            const char* csp = nullptr, bool cors = false);
GBytes* bytes_of(std::string_view s);
void finish_refusal(WebKitURISchemeRequest* request, std::string_view message);

}  // namespace sorvik::app::bridge_detail

namespace sorvik::app {

struct Bridge::View {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;  // none until a deferred helper's page starts
  GdkRGBA background{};
  bool automated = false;
  int view_width = -1, view_height = -1;  // the size the view asks for, when set
  bool fixed_size = false;                // held at one size by its hints, not by the toolkit
  std::map<std::string, int, std::less<>> listening;
  std::string after_load;                               // test builds: a script the page runs once it has loaded
  std::vector<std::function<void()>> destroyed;         // run once the window is gone
  std::function<void()> close_instead;                  // a close request calls this instead of closing
  std::string deferred_uri;                             // a helper's page, loaded once the main window has painted
  std::vector<std::function<void(View&)>> when_loaded;  // test builds: run once its page has loaded
};

struct Bridge::Pending {
  Bridge* bridge = nullptr;
  WebKitURISchemeRequest* request = nullptr;  // one reference held
  GInputStream* body = nullptr;               // one reference held, or none
  std::string name;
  std::string label;
  WebKitWebView* view = nullptr;
  bool op = false;
  bool binary = false;
  std::vector<host::Bytes> blocks;  // the body as read so far
  std::size_t size = 0;             // the bytes in `blocks`
  host::Bytes data;                 // the whole body, once read
  ~Pending() {
    if (body) g_object_unref(body);
    if (request) g_object_unref(request);
  }
};

}  // namespace sorvik::app
