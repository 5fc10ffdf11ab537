// The windows with their web views, the one web context, and events to pages.

#include "app/bridge/internal.hpp"

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "app/policy.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::app {

namespace fs = std::filesystem;

using namespace bridge_detail;

namespace {

std::string user_script(std::string_view label, bool composited) {
  std::string source = R"JS((function () {
  if (Object.prototype.hasOwnProperty.call(window, "__SORVIK__")) return;
  var handlers = new Map();
  var frames = new Set();
  var shell = {
    label: )JS";
  source += json_string(label);
  // Without a compositor a clear window shows black where its page leaves it clear.
  source += ",\n    composited: ";
  source += composited ? "true" : "false";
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
    // A shot frame that the pages' extension read from shared memory, an ArrayBuffer. True
    // once a taker returned true (kept it); false tells the program to announce it instead.
    onFrame: function (fn) {
      frames.add(fn);
      return function () { frames.delete(fn); };
    },
    frame: function (buffer) {
      var taken = false;
      Array.from(frames).forEach(function (fn) {
        try { if (fn(buffer) === true) taken = true; } catch (e) { console.error(e); }
      });
      return taken;
    },
  };
  Object.defineProperty(window, "__SORVIK__", { value: Object.freeze(shell) });
})();)JS";
  return source;
}

// The windows that start hidden and wait for their first use: one web process serves them all,
// and their pages load after the main window has painted.
bool helper_window(std::string_view label) {
  return label == "quick" || label == "focus-mini" || label == "kest-preview";
}

// How long after the main page has loaded the helpers' pages start: time for the main window
// to read its workspace and paint it first.
constexpr guint kHelperDelayMs = 600;
// When the main page never finishes loading, the helpers start anyway.
constexpr guint kHelperFallbackMs = 5000;
// How often a page process checks its own memory against the limits.
constexpr double kMemoryPollSeconds = 300;

// Mesa falls back to llvmpipe without a render node (a virtual display, a machine without a
// GPU); compositing each repaint through software GL then costs far more than painting directly.
bool gpu_available() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  return false;
}

fs::path private_folder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  g_chmod(path.c_str(), 0700);
  return path;
}

}  // namespace

void Bridge::trace(std::string_view line) {
  if (!trace_) return;
  std::string l(line);
  l += '\n';
  std::fputs(l.c_str(), trace_);
  std::fflush(trace_);
}

void Bridge::create_context(const std::optional<fs::path>& data_folder, const std::optional<fs::path>& page_extension) {
  fs::path data, cache;
  if (data_folder) {
    data = private_folder(*data_folder);
    cache = private_folder(*data_folder / "Cache");
  } else {
    std::string id(context_.identity.identifier);
    data = private_folder(fs::path(g_get_user_data_dir()) / id / "webview");
    cache = private_folder(fs::path(g_get_user_cache_dir()) / id / "webview");
  }
  // Set for the whole process before any view exists: a policy changed per view makes WebKit
  // end the shared page process of related views. A user's own setting is kept.
  if (!gpu_available()) setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  // Each page process measures its own memory by reading /proc/self/smaps, which with the script
  // engine's large reservations is most of what an idle page costs; every 30 s by default. A few
  // minutes still catch a runaway page long before its limit.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
  web_context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                 "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  const gchar* languages[] = {"ru-RU", "ru", nullptr};
  webkit_web_context_set_preferred_languages(web_context_, languages);

  if (page_extension) {
    // Before any page loads: the extension is handed to each page process as it starts. It learns
    // our pages' origin from here, the only pages it serves.
    webkit_web_context_set_web_extensions_directory(web_context_, page_extension->c_str());
    const std::string origin(kAssetOrigin);
    webkit_web_context_set_web_extensions_initialization_user_data(web_context_, g_variant_new_string(origin.c_str()));
    page_extension_ = true;
  }
  trace(page_extension ? "page extension " + page_extension->string() : std::string("no page extension"));

  webkit_web_context_register_uri_scheme(web_context_, "sorvik", &Bridge::on_asset, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context_, "ipc", &Bridge::on_ipc, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, "sorvik");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "sorvik");
  webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
  g_signal_connect(web_context_, "download-started", G_CALLBACK(&Bridge::on_download_started), this);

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
  g_signal_connect(session, "create-web-view", G_CALLBACK(&Bridge::on_automation_view), self);
}

WebKitWebView* Bridge::on_automation_view(WebKitAutomationSession*, gpointer self) {
  auto* v = static_cast<Bridge*>(self)->find_label(identity::kMainLabel);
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
  char rule[96];
  std::snprintf(rule, sizeof rule, "window { background-color: #%02x%02x%02x; }", c.background.r, c.background.g,
                c.background.b);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  auto record = std::make_unique<View>();
  record->label = c.label;
  record->window = window;
  record->background = {c.background.r / 255.0, c.background.g / 255.0, c.background.b / 255.0, c.background.a / 255.0};
#ifdef SORVIK_AUTOMATION
  record->automated = options_.automation && c.label == identity::kMainLabel;
#endif
  View& made = *views_.emplace_back(std::move(record));
  g_signal_connect(window, "delete-event", G_CALLBACK(&Bridge::on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&Bridge::on_destroy), this);

  std::string uri = std::string(kAssetOrigin) + "/" + c.page;
  if (helper_window(c.label) && !c.visible && !helpers_started_) {
    // Its web view comes with its page: views made now, related to one another, would start the
    // helpers' shared page process while the main window is still loading.
    made.deferred_uri = std::move(uri);
    // Shown before its time (a shortcut right at start): it loads at once.
    g_signal_connect(window, "map", G_CALLBACK(&Bridge::on_map_deferred), this);
    if (helpers_timer_ == 0) start_deferred_after(kHelperFallbackMs);
  } else {
    webkit_web_view_load_uri(make_view(made), uri.c_str());
  }
  if (c.visible) gtk_widget_show(GTK_WIDGET(window));
  return window;
}

WebKitWebView* Bridge::make_view(View& v) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string script = user_script(v.label, gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(v.window))));
  const gchar* allow[] = {"sorvik://localhost/*", nullptr};
  WebKitUserScript* us = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, us);
  webkit_user_script_unref(us);

  // The helper windows share one page process.
  WebKitWebView* related = nullptr;
  if (helper_window(v.label))
    for (const auto& other : views_)
      if (other.get() != &v && other->view != nullptr && helper_window(other->label)) related = other->view;
  auto* view =
      related != nullptr
          ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content,
                                         "is-controlled-by-automation", v.automated, nullptr))
          : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                         content, "is-controlled-by-automation", v.automated, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.automation);
  webkit_web_view_set_background_color(view, &v.background);
  v.view = view;

  g_signal_connect(view, "decide-policy", G_CALLBACK(&Bridge::on_decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(&Bridge::on_create), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&Bridge::on_load_changed), this);
  // A page's own window.close() (WebKit allows it while the history holds one entry), and
  // WebDriver ending its session: both go through the rights of closing.
  g_signal_connect(view, "close", G_CALLBACK(&Bridge::on_close), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&Bridge::on_web_process_terminated), this);
  // A page's file field opens our own chooser: the toolkit's default speaks the system locale.
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(&Bridge::on_run_file_chooser), this);
  // The page draws its own tooltips from titles: the toolkit's tooltip of the web view stays on
  // screen after its element went away under a pointer that did not move (a closed dialog,
  // another page), so it is never asked for.
  g_signal_connect(view, "query-tooltip",
                   G_CALLBACK(+[](GtkWidget* widget, gint, gint, gboolean, GtkTooltip*, gpointer) -> gboolean {
                     g_signal_stop_emission_by_name(widget, "query-tooltip");
                     return FALSE;
                   }),
                   nullptr);
  if (v.view_width > 0) gtk_widget_set_size_request(GTK_WIDGET(view), v.view_width, v.view_height);
  gtk_container_add(GTK_CONTAINER(v.window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  // A hidden window realized before its view came lays the view out only once shown; its page
  // draws its state ahead (a helper shown later), so it gets the window's size now.
  GtkWidget* window = GTK_WIDGET(v.window);
  if (gtk_widget_get_realized(window) && !gtk_widget_get_mapped(window)) {
    GtkAllocation size;
    gtk_widget_get_allocation(window, &size);
    gtk_widget_size_allocate(window, &size);
  }
  return view;
}

void Bridge::size_view(View& v, int width, int height) {
  v.view_width = width;
  v.view_height = height;
  if (v.view != nullptr) gtk_widget_set_size_request(GTK_WIDGET(v.view), width, height);
}

void Bridge::start_page(View& v) {
  if (v.deferred_uri.empty()) return;
  std::string uri = std::exchange(v.deferred_uri, std::string());
  webkit_web_view_load_uri(make_view(v), uri.c_str());
}

void Bridge::start_deferred_after(guint ms) {
  if (helpers_timer_ != 0) g_source_remove(helpers_timer_);
  helpers_timer_ = g_timeout_add(
      ms,
      +[](gpointer self) -> gboolean {
        auto* b = static_cast<Bridge*>(self);
        b->helpers_timer_ = 0;
        b->start_deferred();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Bridge::start_deferred() {
  if (helpers_started_) return;
  helpers_started_ = true;
  trace("helpers start");
  for (auto& v : views_) start_page(*v);
}

void Bridge::on_map_deferred(GtkWidget* window, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  if (View* v = b->find_window(GTK_WINDOW(window))) b->start_page(*v);
}

Bridge::View* Bridge::find_view(WebKitWebView* view) {
  for (auto& v : views_)
    if (v->view == view && view != nullptr) return v.get();
  return nullptr;
}

Bridge::View* Bridge::find_window(GtkWindow* window) {
  for (auto& v : views_)
    if (v->window == window) return v.get();
  return nullptr;
}

Bridge::View* Bridge::find_label(std::string_view label) {
  for (auto& v : views_)
    if (v->label == label) return v.get();
  return nullptr;
}

GtkWindow* Bridge::window(std::string_view label) const {
  for (const auto& v : views_)
    if (v->label == label) return v->window;
  return nullptr;
}

void Bridge::present(std::string_view label) {
  GtkWindow* w = window(label);
  if (w == nullptr) return;
  gtk_widget_show(GTK_WIDGET(w));
  gtk_window_deiconify(w);
  gtk_window_present(w);
}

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
  std::string prefix = std::string(kAssetOrigin) + "/";
  if (u.substr(0, prefix.size()) == prefix) return FALSE;
  // An object URL of our own page is an export: it is saved, never shown.
  const std::string blob = "blob:" + prefix;
  if (u.substr(0, blob.size()) == blob) {
    webkit_policy_decision_download(decision);
    b->trace("download " + std::string(u));
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  b->trace("blocked navigation " + std::string(u));
  return TRUE;
}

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
    for (auto& run : std::exchange(v->when_loaded, {})) run(*v);
    if (!v->after_load.empty()) {
      std::string script = std::exchange(v->after_load, std::string());
      webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (b->options_.exit_after_load && v->label == identity::kMainLabel) gtk_main_quit();
    if (v->label == identity::kMainLabel && !b->helpers_started_) b->start_deferred_after(kHelperDelayMs);
  }
}

void Bridge::on_destroy(GtkWidget* window, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  auto it =
      std::find_if(b->views_.begin(), b->views_.end(), [&](const auto& v) { return v->window == GTK_WINDOW(window); });
  if (it == b->views_.end()) return;
  bool main = (*it)->label == identity::kMainLabel;
  b->trace("destroyed " + (*it)->label);
  auto destroyed = std::move((*it)->destroyed);
  b->views_.erase(it);
  for (auto& done : destroyed) done();
  if (main) gtk_main_quit();
}

void Bridge::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  View* v = b->find_view(view);
  if (v == nullptr) return;
  b->trace("web process ended " + v->label);
  if (v->label == identity::kMainLabel) return;
  // Without this the window is destroyed inside the emission, and WebKit then touches the
  // freed view (a crash seen under a debugger).
  g_signal_stop_emission_by_name(view, "web-process-terminated");
  // A helper window without its page is of no use; the next show makes a new one. Destroyed
  // once WebKit has told every view of the ended process: a view destroyed inside this signal
  // frees the page WebKit goes on to use.
  struct Doomed {
    Bridge* bridge;
    WebKitWebView* view;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        auto* d = static_cast<Doomed*>(data);
        // Looked up again: the window may have gone meanwhile (the reference keeps its address
        // from being reused by a new view).
        if (View* doomed = d->bridge->find_view(d->view)) gtk_widget_destroy(GTK_WIDGET(doomed->window));
        return G_SOURCE_REMOVE;
      },
      new Doomed{b, WEBKIT_WEB_VIEW(g_object_ref(view))},
      +[](gpointer data) {
        auto* d = static_cast<Doomed*>(data);
        g_object_unref(d->view);
        delete d;
      });
}

void Bridge::deliver(View& v, std::string_view event, const std::string& payload) {
  if (!shows_our_page(v.view)) return;
  auto it = v.listening.find(event);
  if (it == v.listening.end() || it->second <= 0) return;
  std::string name(event);
  trace("event " + v.label + " " + name);
  // The name and the payload go into the script as quoted strings: handed over as arguments of an
  // async function, each event cost the page markedly more, and the ten-second tick sends one to
  // the main window even while it is in the tray (tools/bench/idle).
  std::string script = "window.__SORVIK__ && window.__SORVIK__.deliver(" + json_string(name) + ", " +
                       json_string(valid_utf8(payload)) + ");";
  webkit_web_view_evaluate_javascript(v.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

bool Bridge::emit(std::string_view label, std::string_view event, std::string json) {
  std::string l(label), e(event);
  return app::post_to_main([this, l, e, json = std::move(json)] {
    if (View* v = find_label(l)) deliver(*v, e, json);
  });
}

void Bridge::emit_all(std::string_view event, std::string json) {
  std::string e(event);
  app::post_to_main([this, e, json = std::move(json)] {
    for (auto& v : views_) deliver(*v, e, json);
  });
}

bool Bridge::post_to_main(std::function<void()> work) { return app::post_to_main(std::move(work)); }

void Bridge::spawn_blocking(std::function<void()> work) { pool_.spawn(std::move(work)); }

}  // namespace sorvik::app
