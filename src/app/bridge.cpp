/*
 * Hosts the web views and carries calls between their pages and the program. Pages load through
 * the sorvik scheme, which handle_asset answers from the asset table; their calls arrive through
 * the ipc scheme, where handle_ipc checks the caller, read_body collects the body, body_done
 * parses it and run_call passes it to a shell operation or the dispatcher. Events go the other
 * way, from emit through deliver into a script object placed in each page. The views_ map ties
 * these paths together, and a record stays in it until its window is destroyed. create_context has
 * to run before create_window, which uses the web context.
 */
#include "app/bridge.hpp"

#include <glib/gstdio.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "app/assets.hpp"
#include "app/policy.hpp"
#include "records/writer.hpp"

namespace sorvik::app {

namespace fs = std::filesystem;

namespace {

// Bodies above this size are parsed on a worker thread, so a big save never stalls the windows.
constexpr std::size_t kParseOffMain = 256 * 1024;
// 1 GiB. The check runs after a chunk is appended, so a refused body may have grown past this by
// up to one chunk of 1 MiB.
constexpr std::size_t kMaxBody = 1024u * 1024u * 1024u;
constexpr std::string_view kShellPrefix = "/__shell/";

// The result serves as a whole JSON body and as a literal in the page script, so it has to include
// the surrounding quotes.
std::string json_string(std::string_view text) {
  std::string out;
  json::append_escaped(out, text);
  return out;
}

// Event payloads travel as GVariant strings, which must be valid UTF-8. Broken bytes are replaced
// rather than the event being dropped, and GLib's copy has to be freed here.
std::string valid_utf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

// Accepts ASCII letters, digits and "-", "/", ":", "_": "close-requested" passes, while an empty
// name or "a b" does not.
bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!g_ascii_isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

// Takes over the caller's reference to body and releases it at the end, so a caller must not use
// body afterwards. The response and the stream are dropped here too, while set_http_headers takes
// ownership of headers, which is why they are not freed. The cors flag marks answers to calls:
// these go to a page of another scheme, which could not read them without the allow headers.
void finish(WebKitURISchemeRequest* request, guint status, const char* reason, const char* type, GBytes* body,
            const char* csp = nullptr, bool cors = false) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, type);
  // These headers replace the whole set, so the content type goes in again.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (csp != nullptr) soup_message_headers_append(headers, "Content-Security-Policy", csp);
  if (cors) {
    std::string origin(kAssetOrigin);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Content-Type");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

GBytes* bytes_of(std::string_view s) { return g_bytes_new(s.data(), s.size()); }

// Refusals travel as a JSON string with status 400, the same shape BridgeResponder::refuse gives,
// so a page can treat both alike.
void finish_refusal(WebKitURISchemeRequest* request, std::string_view message) {
  finish(request, 400, "Bad Request", "application/json", bytes_of(json_string(message)), nullptr, true);
}

// Builds the script that gives a page its label and its event handlers. The guard on the first
// line keeps a second run from replacing the object and losing handlers already registered. The
// handlers stay in a closure, out of reach except through on and deliver, and the frozen,
// non-writable property keeps page code from swapping those.
std::string user_script(std::string_view label) {
  std::string source = R"JS((function () {
  if (Object.prototype.hasOwnProperty.call(window, "__SORVIK__")) return;
  var handlers = new Map();
  var shell = {
    label: )JS";
  source += json_string(label);
  // deliver walks a copy of the set, so a handler may unsubscribe while it runs, and it catches
  // errors for each handler so that one failure does not keep the others from being called.
  source += R"JS(,
    on: function (name, fn) {
      var set = handlers.get(name);
      if (!set) handlers.set(name, (set = new Set()));
      set.add(fn);
      return function () { set.delete(fn); };
    },
    deliver: function (name, json) {
      var set = handlers.get(name);
      if (!set || set.size === 0) return;
      var payload = JSON.parse(json);
      Array.from(set).forEach(function (fn) {
        try { fn({ event: name, payload: payload }); } catch (e) { console.error(e); }
      });
    },
  };
  Object.defineProperty(window, "__SORVIK__", { value: Object.freeze(shell) });
})();)JS";
  return source;
}

// The mode is set even when the folder already exists, which narrows an older one to its owner.
// The path comes back whether or not these steps succeeded.
fs::path private_folder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  g_chmod(path.c_str(), 0700);
  return path;
}

}  // namespace

// What the bridge knows of one window. The window and view pointers hold no reference; on_destroy
// removes the record when GTK takes the window down.
struct Bridge::View {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  // Number of live listeners for each event name; an entry is erased when its count reaches zero.
  std::map<std::string, int, std::less<>> listening;
};

// One call on its way from the scheme handler to its answer. It is owned by one holder at a time
// and passed along through each asynchronous step, so dropping it on any early return releases the
// request and the body stream.
struct Bridge::Pending {
  Bridge* bridge = nullptr;
  WebKitURISchemeRequest* request = nullptr;  // one reference held
  GInputStream* body = nullptr;               // one reference held, or none
  std::string name;
  std::string label;
  // Compared and looked up in views_ before use, since the page may be gone by then; no reference
  // is held.
  WebKitWebView* view = nullptr;
  bool op = false;
  bool binary = false;
  std::string data;
  ~Pending() {
    if (body) g_object_unref(body);
    if (request) g_object_unref(request);
  }
};

namespace {

// Answers one call; any thread may answer, the request is finished on the event-loop thread.
class BridgeResponder final : public Responder {
 public:
  BridgeResponder(WebKitURISchemeRequest* request, std::string name) : request_(request), name_(std::move(name)) {
    g_object_ref(request_);
  }
  // A command that drops its responder without answering still gets a reply, so the page's request
  // does not hang.
  ~BridgeResponder() override {
    if (!done_.load()) refuse("Command " + name_ + " ended without an answer");
  }
  void json(std::string text) override { send(200, "application/json", std::move(text)); }
  void bytes(Bytes data) override {
    send(200, "application/octet-stream", std::string(reinterpret_cast<const char*>(data.data()), data.size()));
  }
  void refuse(std::string message) override { send(400, "application/json", json_string(message)); }

 private:
  void send(guint status, const char* type, std::string body) {
    // The first answer wins. The exchange is atomic, so two threads answering at once cannot both
    // finish the request, and the destructor sees that an answer was given.
    if (done_.exchange(true)) return;
    WebKitURISchemeRequest* request = request_;
    // The reference taken in the constructor moves to this closure, which may run after the
    // responder is gone, so the pointer is copied out instead of capturing this. type may be
    // captured as a bare pointer because the callers pass string literals.
    bool posted = app::post_to_main([request, status, type, body = std::move(body)] {
      finish(request, status, status == 200 ? "OK" : "Bad Request", type, bytes_of(body), nullptr, true);
      g_object_unref(request);
    });
    (void)posted;  // with the loop gone there is no page left to answer
  }
  WebKitURISchemeRequest* request_;
  std::string name_;
  std::atomic<bool> done_{false};
};

}  // namespace

Bridge::Bridge(const AppContext& context, Dispatcher dispatcher, ManagedStates& states, BridgeOptions options)
    : context_(context), dispatcher_(std::move(dispatcher)), states_(states), options_(std::move(options)) {
  // Without a path trace_ stays null and trace does nothing. Append mode keeps the lines of
  // earlier runs, and the "start" line with the process id separates them.
  if (!options_.trace_path.empty()) trace_ = std::fopen(options_.trace_path.c_str(), "a");
  trace("start " + std::to_string(getpid()));
}

Bridge::~Bridge() {
  if (trace_) std::fclose(trace_);
}

void Bridge::trace(std::string_view line) {
  if (!trace_) return;
  std::string l(line);
  l += '\n';
  std::fputs(l.c_str(), trace_);
  // Flushed after every line, so the trace is complete up to the last event even if the process
  // ends abruptly.
  std::fflush(trace_);
}

// A given folder holds the data itself, with the cache in its "Cache" subfolder. Otherwise data
// and cache go to the user's own data and cache folders, under the program identifier and
// "webview".
void Bridge::create_context(const std::optional<fs::path>& data_folder) {
  fs::path data, cache;
  if (data_folder) {
    data = private_folder(*data_folder);
    cache = private_folder(*data_folder / "Cache");
  } else {
    std::string id(context_.identity.identifier);
    data = private_folder(fs::path(g_get_user_data_dir()) / id / "webview");
    cache = private_folder(fs::path(g_get_user_cache_dir()) / id / "webview");
  }
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(manager);
  // The context keeps its own reference to the manager, so this one can go.
  g_object_unref(manager);
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  const gchar* languages[] = {"ru-RU", "ru", nullptr};
  webkit_web_context_set_preferred_languages(web_context_, languages);

  // The handlers get this as a bare pointer with no destroy callback, so the bridge has to live as
  // long as the context serves requests.
  webkit_web_context_register_uri_scheme(web_context_, "sorvik", &Bridge::on_asset, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context_, "ipc", &Bridge::on_ipc, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  // A page from a secure scheme may not load from an insecure one, and a fetch from sorvik to ipc
  // crosses origins. Marking both schemes as secure and CORS-enabled lets the page reach the
  // bridge.
  webkit_security_manager_register_uri_scheme_as_secure(security, "sorvik");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "sorvik");
  webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");

#ifdef SORVIK_AUTOMATION
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(&Bridge::on_automation_started), this);
  }
#endif
}

void Bridge::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  std::string name(b->context_.identity.product);
  webkit_application_info_set_name(info, name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(b->context_.identity.version_major),
                                      static_cast<guint64>(b->context_.identity.version_minor),
                                      static_cast<guint64>(b->context_.identity.version_patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session asks for a view later, through this signal; without the handler it would have none
  // to drive.
  g_signal_connect(session, "create-web-view", G_CALLBACK(&Bridge::on_automation_view), self);
}

// Automation drives the existing main window instead of opening a new one. Null is returned when
// that window is already gone.
WebKitWebView* Bridge::on_automation_view(WebKitAutomationSession*, gpointer self) {
  auto* v = static_cast<Bridge*>(self)->find_label("main");
  return v ? v->view : nullptr;
}

GtkWindow* Bridge::create_window(const WindowConfig& c) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, c.title.c_str());
  gtk_window_set_default_size(window, c.width, c.height);
  GdkGeometry geometry{};
  geometry.min_width = c.min_width;
  geometry.min_height = c.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  if (c.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, c.resizable);
  gtk_window_set_decorated(window, c.decorations);
  gtk_window_set_deletable(window, c.closable);
  gtk_window_set_keep_above(window, c.always_on_top);
  gtk_window_set_keep_below(window, c.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, c.skip_taskbar);
  gtk_window_set_accept_focus(window, c.focusable);
  gtk_window_set_focus_on_map(window, c.focus);
  if (c.all_desktops) gtk_window_stick(window);
  if (c.maximized) gtk_window_maximize(window);
  if (c.fullscreen) gtk_window_fullscreen(window);

  // The frame colour shows until the page paints: never white.
  GtkCssProvider* css = gtk_css_provider_new();
  // The finished rule, such as "window { background-color: #1a2b3c; }", is far shorter than the
  // buffer.
  char rule[96];
  std::snprintf(rule, sizeof rule, "window { background-color: #%02x%02x%02x; }", c.background.r, c.background.g,
                c.background.b);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string script = user_script(c.label);
  // The script runs at document start, before the page's own scripts, so they can rely on the
  // object being there. The allow list and the top-frame setting keep it out of other origins and
  // of embedded frames.
  const gchar* allow[] = {"sorvik://localhost/*", nullptr};
  WebKitUserScript* us = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, us);
  webkit_user_script_unref(us);

  bool automated = false;
#ifdef SORVIK_AUTOMATION
  // Matches on_automation_view, which hands out only the view labelled "main"; WebKit expects a
  // view given to a session to have been created with this property set.
  automated = options_.automation && c.label == "main";
#endif
  // The web context can be set only at construction, so the view is made with g_object_new and all
  // of its properties at once.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            automated, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.automation);
  // GdkRGBA takes fractions from 0 to 1, so a channel value of 51 becomes 0.2.
  GdkRGBA bg{c.background.r / 255.0, c.background.g / 255.0, c.background.b / 255.0, c.background.a / 255.0};
  webkit_web_view_set_background_color(view, &bg);

  auto record = std::make_unique<View>();
  record->label = c.label;
  record->window = window;
  record->view = view;
  // Registered before the signals are connected and the load begins, because the handlers and
  // incoming calls find their window through this map.
  views_[view] = std::move(record);

  g_signal_connect(view, "decide-policy", G_CALLBACK(&Bridge::on_decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(&Bridge::on_create), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&Bridge::on_load_changed), this);
  // Asked by WebDriver when a session ends; a page's own window.close() is refused by WebKit.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(window, "delete-event", G_CALLBACK(&Bridge::on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&Bridge::on_destroy), this);
  // The window's signals deliver only the window, so on_delete and on_destroy use this entry to
  // get back to the view.
  g_object_set_data(G_OBJECT(window), "sorvik-view", view);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  std::string uri = std::string(kAssetOrigin) + "/" + c.page;
  webkit_web_view_load_uri(view, uri.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  // A window configured as hidden still loads its page and can be shown later with present.
  if (c.visible) gtk_widget_show(GTK_WIDGET(window));
  return window;
}

Bridge::View* Bridge::find_view(WebKitWebView* view) {
  auto it = views_.find(view);
  return it == views_.end() ? nullptr : it->second.get();
}

// Searches by label, while the map is keyed by view. Labels need to be unique, since the first
// match is returned.
Bridge::View* Bridge::find_label(std::string_view label) {
  for (auto& [_, v] : views_)
    if (v->label == label) return v.get();
  return nullptr;
}

GtkWindow* Bridge::window(std::string_view label) const {
  for (const auto& [_, v] : views_)
    if (v->label == label) return v->window;
  return nullptr;
}

// Shows the window first, as it may have been created hidden, then restores it if minimized and
// raises it. An unknown label does nothing.
void Bridge::present(std::string_view label) {
  GtkWindow* w = window(label);
  if (w == nullptr) return;
  gtk_widget_show(GTK_WIDGET(w));
  gtk_window_deiconify(w);
  gtk_window_present(w);
}

// Returning TRUE tells WebKit that the decision was made here, and FALSE leaves it to the default,
// which lets pages of the asset origin load. New windows are ignored whatever their address, and
// response decisions are not examined.
gboolean Bridge::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    b->trace("blocked new window");
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string_view u = uri ? uri : "";
  // The slash closes the host name; without it, a longer host that begins with the same text would
  // match too.
  std::string prefix = std::string(kAssetOrigin) + "/";
  if (u.substr(0, prefix.size()) == prefix) return FALSE;
  webkit_policy_decision_ignore(decision);
  b->trace("blocked navigation " + std::string(u));
  return TRUE;
}

// A null result means no view is created for the page's request.
GtkWidget* Bridge::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self) {
  static_cast<Bridge*>(self)->trace("blocked new window");
  return nullptr;
}

void Bridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  View* v = b->find_view(view);
  if (v == nullptr) return;
  // A new document has no listeners yet.
  if (event == WEBKIT_LOAD_COMMITTED) v->listening.clear();
  if (event == WEBKIT_LOAD_FINISHED) {
    b->trace("loaded " + v->label);
    // Ends the event loop once the main page has loaded, which lets a run stop by itself after
    // start-up.
    if (b->options_.exit_after_load && v->label == "main") gtk_main_quit();
  }
}

// FALSE lets GTK go on and destroy the window; TRUE keeps it open. It is kept only when the page
// listens for "close-requested", so a page that never loaded its script can still be closed.
gboolean Bridge::on_delete(GtkWidget* window, GdkEvent*, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(window), "sorvik-view"));
  View* v = view ? b->find_view(view) : nullptr;
  if (v == nullptr) return FALSE;
  auto it = v->listening.find("close-requested");
  if (it == v->listening.end() || it->second <= 0) return FALSE;
  // The page decides: its guard may keep the window, else it destroys it.
  b->deliver(*v, "close-requested", "null");
  return TRUE;
}

void Bridge::on_destroy(GtkWidget* window, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(window), "sorvik-view"));
  auto it = b->views_.find(view);
  if (it == b->views_.end()) return;
  bool main = it->second->label == "main";
  b->trace("destroyed " + it->second->label);
  // Erasing the record makes later lookups for this window fail, which is how calls still in
  // flight and queued events notice that it is gone. The label is read beforehand because it
  // belongs to the record.
  b->views_.erase(it);
  if (main) gtk_main_quit();
}

void Bridge::on_asset(WebKitURISchemeRequest* request, gpointer self) { static_cast<Bridge*>(self)->handle_asset(request); }
void Bridge::on_ipc(WebKitURISchemeRequest* request, gpointer self) { static_cast<Bridge*>(self)->handle_ipc(request); }

void Bridge::handle_asset(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = serve_asset(*context_.assets, path ? path : "", context_.csp);
  // serve_asset falls back to the entry page for unknown names, so an error here means a table
  // without that page or a stream that failed to unpack.
  if (!served) {
    g_warning("%s", served.error().c_str());
    finish(request, 404, "Not Found", "text/plain", bytes_of(served.error()));
    return;
  }
  std::string type = served->mime;
  // "text/html" becomes "text/html; charset=utf-8", while "image/svg+xml" and the like stay as
  // they are.
  if (type.starts_with("text/")) type += "; charset=utf-8";
  // g_bytes_new copies the data, so the response does not depend on served, which ends with this
  // function.
  GBytes* body = g_bytes_new(served->bytes.data(), served->bytes.size());
  finish(request, 200, "OK", type.c_str(), body, served->csp ? served->csp->c_str() : nullptr);
}

void Bridge::handle_ipc(WebKitURISchemeRequest* request) {
  std::string_view path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  WebKitWebView* web_view = webkit_uri_scheme_request_get_web_view(request);

  Caller caller;
  // The caller is described by what WebKit reports about the request, not by anything in its body.
  // A view missing from views_ leaves the label unset.
  if (View* v = web_view ? find_view(web_view) : nullptr) caller.label = v->label;
  if (web_view && webkit_web_view_get_uri(web_view)) caller.view_uri = webkit_web_view_get_uri(web_view);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (origin) caller.origin = origin;

  auto pending = std::make_unique<Pending>();
  pending->bridge = this;
  pending->request = request;
  // WebKit's handler returns before the body is read, so the call needs a reference of its own;
  // ~Pending gives it back.
  g_object_ref(request);
  pending->view = web_view;
  pending->op = path.starts_with(kShellPrefix);
  // "/__shell/listen" gives the operation "listen", taken as written. Other paths lose their first
  // slash and are percent-decoded, so "/a%20b" names the command "a b".
  pending->name = pending->op ? std::string(path.substr(kShellPrefix.size())) : percent_decode(path.substr(path.empty() ? 0 : 1));

  std::optional<std::string> refusal;
  if (pending->op) {
    std::string shown = "__shell/" + pending->name;
    // "echo" and "emit" have no kind of their own and are checked by the same rule as "listen".
    static const std::map<std::string, ShellOp, std::less<>> ops = {
        {"listen", ShellOp::listen}, {"unlisten", ShellOp::unlisten}, {"destroy", ShellOp::destroy},
        {"drag", ShellOp::drag},     {"echo", ShellOp::listen},       {"emit", ShellOp::listen}};
    auto it = ops.find(pending->name);
    bool test_op = pending->name == "echo" || pending->name == "emit";
    if (it == ops.end() || (test_op && !options_.automation)) {
      // The caller is checked even for an unknown operation, so one that may not call at all gets
      // that refusal instead of learning which names exist.
      refusal = refuse_shell_op(ShellOp::listen, shown, caller);
      if (!refusal) refusal = "Command " + shown + " not found";
    } else {
      refusal = refuse_shell_op(it->second, shown, caller);
    }
  } else {
    refusal = refuse_command(pending->name, caller);
  }
  if (!refusal && (method == nullptr || std::strcmp(method, "POST") != 0))
    refusal = "Command " + pending->name + " must be sent with POST";
  if (refusal) {
    trace("refused " + pending->name + ": " + *refusal);
    finish_refusal(request, *refusal);
    return;
  }
  // Needs a caller with a label, so the checks above must have refused a page without one.
  // run_call later compares this copy with the live record.
  pending->label = *caller.label;
  const char* type = headers ? soup_message_headers_get_one(headers, "Content-Type") : nullptr;
  // Compares only the beginning, so a type with parameters after it still counts as binary.
  pending->binary = type != nullptr && std::string_view(type).starts_with("application/octet-stream");
  pending->body = webkit_uri_scheme_request_get_http_body(request);
  read_body(std::move(pending));
}

// Asks for the next chunk of up to 1 MiB. on_body_chunk appends it and calls back here, so one
// read is outstanding at a time and the event loop keeps running in between.
void Bridge::read_body(std::unique_ptr<Pending> pending) {
  if (pending->body == nullptr) {
    body_done(std::move(pending));
    return;
  }
  GInputStream* stream = pending->body;
  // release() hands the call to the callback as a plain pointer; on_body_chunk wraps it again
  // first thing, so each of its returns frees or passes it on.
  g_input_stream_read_bytes_async(stream, 1 << 20, G_PRIORITY_DEFAULT, nullptr, &Bridge::on_body_chunk,
                                  pending.release());
}

void Bridge::on_body_chunk(GObject* stream, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
  if (chunk == nullptr) {
    std::string text = error ? error->message : "the request body could not be read";
    g_clear_error(&error);
    finish_refusal(pending->request, text);
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
  // An empty chunk marks the end of the stream, unlike a null one, which is a failed read.
  if (size == 0) {
    g_bytes_unref(chunk);
    pending->bridge->body_done(std::move(pending));
    return;
  }
  pending->data.append(bytes, size);
  g_bytes_unref(chunk);
  if (pending->data.size() > kMaxBody) {
    finish_refusal(pending->request, "Command " + pending->name + " sent a body that is too large");
    return;
  }
  pending->bridge->read_body(std::move(pending));
}

void Bridge::body_done(std::unique_ptr<Pending> pending) {
  if (pending->binary) {
    Bytes bytes(pending->data.begin(), pending->data.end());
    // Swapping with an empty string gives the memory back at once, where clear() could keep it; a
    // large body would otherwise stay in memory twice during the call.
    std::string().swap(pending->data);
    run_call(std::move(pending), Payload(std::move(bytes)));
    return;
  }
  auto parse = [](const std::string& text) -> sorvik::Result<json::Value> {
    // An empty or blank body counts as a default json::Value instead of a syntax error, so a
    // command without arguments needs no body.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return json::Value();
    return json::parse(text, json::Order::sorted);
  };
  // The common end of both parse paths, which has to run on the event-loop thread because it
  // finishes requests and looks up views.
  auto go_on = [](std::unique_ptr<Pending> p, sorvik::Result<json::Value> parsed) {
    if (!parsed) {
      finish_refusal(p->request, "Command " + p->name + " sent a body that is not JSON: " + parsed.error());
      return;
    }
    Bridge* b = p->bridge;
    b->run_call(std::move(p), Payload(std::move(parsed).value()));
  };
  // A body of exactly 262144 bytes is still parsed here; one byte more goes to a worker.
  if (pending->data.size() <= kParseOffMain) {
    auto parsed = parse(pending->data);
    go_on(std::move(pending), std::move(parsed));
    return;
  }
  trace("parsing off the event loop " + pending->name);
  // std::function needs a copyable closure and a unique_ptr is not, so the call travels inside a
  // shared holder.
  auto shared = std::make_shared<std::unique_ptr<Pending>>(std::move(pending));
  spawn_blocking([shared, parse, go_on] {
    // The worker touches only the body text. The request and the view are left to the closure
    // posted back to the event loop.
    auto parsed = std::make_shared<sorvik::Result<json::Value>>(parse((*shared)->data));
    std::string().swap((*shared)->data);
    app::post_to_main([shared, parsed, go_on] { go_on(std::move(*shared), std::move(*parsed)); });
  });
}

void Bridge::run_call(std::unique_ptr<Pending> pending, Payload payload) {
  // The page may have gone away while the body was read or parsed.
  View* v = pending->view ? find_view(pending->view) : nullptr;
  // The label is compared as well, since a new view could have been allocated at the address of a
  // destroyed one.
  if (v == nullptr || v->label != pending->label) {
    finish_refusal(pending->request, "Command " + pending->name + " not allowed on this page");
    return;
  }
  if (pending->op) {
    run_shell_op(std::move(pending), std::move(payload));
    return;
  }
  trace("dispatch " + pending->label + " " + pending->name);
  Invocation call;
  call.name = pending->name;
  call.payload = std::move(payload);
  call.window = pending->label;
  // The responder takes its own reference to the request, so pending may end with this function
  // while the command is still working.
  call.responder = std::make_unique<BridgeResponder>(pending->request, pending->name);
  call.shell = this;
  // When the dispatcher reports no such command, a responder still in place is answered with "not
  // found"; one that has been moved out is left alone.
  if (!dispatcher_(call) && call.responder) call.responder->refuse("Command " + call.name + " not found");
}

// Runs on the event-loop thread straight after run_call has found the view, so the lookup is not
// checked again. Each branch answers the request itself, as no responder is involved.
void Bridge::run_shell_op(std::unique_ptr<Pending> pending, Payload payload) {
  View* v = find_view(pending->view);
  const std::string& op = pending->name;
  auto ok = [&](std::string json) {
    finish(pending->request, 200, "OK", "application/json", bytes_of(json), nullptr, true);
  };
  const json::Value* value = std::get_if<json::Value>(&payload);
  // Gives nothing for a binary payload, a body that is not an object, a missing key or a value
  // that is not a string, so the callers have one case to refuse.
  auto text_arg = [&](std::string_view key) -> std::optional<std::string> {
    if (value == nullptr || !value->is_object()) return std::nullopt;
    const json::Value* found = value->find(key);
    if (found == nullptr || !found->is_string()) return std::nullopt;
    return found->as_string();
  };
  if (op == "listen" || op == "unlisten") {
    auto event = text_arg("event");
    if (!event || !valid_event_name(*event)) {
      finish_refusal(pending->request, "Command __shell/" + op + ": invalid event name");
      return;
    }
    // Counts rather than flags: after two "listen" calls and one "unlisten" the count is 1 and
    // events still arrive. An "unlisten" for an unknown event changes nothing and is answered like
    // any other.
    if (op == "listen") ++v->listening[*event];
    else if (auto it = v->listening.find(*event); it != v->listening.end() && --it->second <= 0) v->listening.erase(it);
    ok("null");
    return;
  }
  if (op == "destroy") {
    GtkWindow* w = v->window;
    // Answered before the window goes, because its page is the one waiting for the reply. The
    // destruction runs later from an idle callback, with a reference that keeps the window object
    // valid until then; v would not do, since on_destroy erases it.
    ok("null");
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer w) -> gboolean {
      gtk_widget_destroy(GTK_WIDGET(w));
      return G_SOURCE_REMOVE;
    }, g_object_ref(w), g_object_unref);
    return;
  }
  if (op == "drag") {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(v->window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gint x = 0, y = 0;
    // The move has to start from the pointer's position on the screen, which the page does not
    // send, so it is read from the device here.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(v->window, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
    ok("null");
    return;
  }
  // Test builds only: the body back as it was read, and an event with a payload of our choice.
  if (op == "echo") {
    if (auto* bytes = std::get_if<Bytes>(&payload)) {
      finish(pending->request, 200, "OK", "application/octet-stream", g_bytes_new(bytes->data(), bytes->size()),
             nullptr, true);
    } else {
      // A payload is either bytes or a JSON value, so value is not null in this branch.
      ok(json::to_text(*value));
    }
    return;
  }
  if (op == "emit") {
    auto event = text_arg("event");
    const json::Value* p = value && value->is_object() ? value->find("payload") : nullptr;
    if (!event || !valid_event_name(*event)) {
      finish_refusal(pending->request, "Command __shell/emit: invalid event name");
      return;
    }
    // emit only queues the event, so the page gets the answer to its call first and the event on a
    // later turn of the loop.
    ok("null");
    emit(v->label, *event, p ? json::to_text(*p) : "null");
    return;
  }
  finish_refusal(pending->request, "Command __shell/" + op + " not found");
}

// Sends nothing unless the view is on an asset page and has a listener for the event, which spares
// pages that would ignore it. Called on the event-loop thread, as it uses WebKit and the view's
// record.
void Bridge::deliver(View& v, std::string_view event, const std::string& payload) {
  const char* uri = webkit_web_view_get_uri(v.view);
  std::string prefix = std::string(kAssetOrigin) + "/";
  if (uri == nullptr || !std::string_view(uri).starts_with(prefix)) return;
  auto it = v.listening.find(event);
  if (it == v.listening.end() || it->second <= 0) return;
  std::string name(event), text = valid_utf8(payload);
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "name", "s", name.c_str());
  g_variant_dict_insert(&args, "payload", "s", text.c_str());
  trace("event " + v.label + " " + name);
  // Name and payload are passed as arguments instead of being pasted into the script, so quotes in
  // them need no escaping. The first test covers a document where the injected object is missing,
  // and no callback is given because the outcome is not used.
  webkit_web_view_call_async_javascript_function(
      v.view, "window.__SORVIK__ && window.__SORVIK__.deliver(name, payload);", -1, g_variant_dict_end(&args),
      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Label and event are copied because the views may dangle by the time the closure runs. The window
// is looked up only then, so true means the event was queued, not that a page received it.
bool Bridge::emit(std::string_view label, std::string_view event, std::string json) {
  std::string l(label), e(event);
  return app::post_to_main([this, l, e, json = std::move(json)] {
    if (View* v = find_label(l)) deliver(*v, e, json);
  });
}

// Windows are gathered when the closure runs, so one opened after the call but before that turn is
// included; deliver skips those without a listener.
void Bridge::emit_all(std::string_view event, std::string json) {
  std::string e(event);
  app::post_to_main([this, e, json = std::move(json)] {
    for (auto& [_, v] : views_) deliver(*v, e, json);
  });
}

bool Bridge::post_to_main(std::function<void()> work) { return app::post_to_main(std::move(work)); }

// Work given here runs on the pool, so it must post back through post_to_main before touching
// windows or requests.
void Bridge::spawn_blocking(std::function<void()> work) { pool_.spawn(std::move(work)); }

}  // namespace sorvik::app
