// The bridge between the pages and the native side: the asset scheme, the command scheme, events
// to pages, the shell's own window operations, and the windows with their web views.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.hpp"
#include "app/main_loop.hpp"
#include "host/shell.hpp"
#include "host/states.hpp"
#include "host/worker_pool.hpp"

namespace sorvik::app {

struct BridgeOptions {
  bool automation = false;       // test builds started with "--automation"
  bool exit_after_load = false;  // test builds: end once the main page has loaded
  std::string trace_path;        // test builds: one line per bridge decision
};

class Bridge final : public host::Shell {
 public:
  Bridge(const AppContext& context, host::Dispatcher dispatcher, host::ManagedStates& states, BridgeOptions options);
  ~Bridge() override;
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The one web context of every view, with its data kept in `data_folder` (portable mode) or in
  // the user's data and cache folders. The pages' extension is loaded from `page_extension`, a
  // folder; without it the pages fetch their shot frames over the command channel.
  void create_context(const std::optional<std::filesystem::path>& data_folder,
                      const std::optional<std::filesystem::path>& page_extension);

  // A window and its web view under the configuration's label; it loads the configured page.
  GtkWindow* create_window(const WindowConfig& config);
  GtkWindow* window(std::string_view label) const;
  // Shows the window, restores it when minimised and brings it to the front.
  void present(std::string_view label);
  // Asked first when a window's frame asks it to close: true keeps it (the main window hides
  // to the tray).
  std::function<bool(std::string_view label)> before_close;
  // A close request as the frame's button makes it, without `before_close`.
  void request_close(std::string_view label);

  bool emit(std::string_view label, std::string_view event, std::string json) override;
  void emit_all(std::string_view event, std::string json) override;
  bool post_to_main(std::function<void()> work) override;
  void spawn_blocking(std::function<void()> work) override;
  host::ManagedStates& states() override { return states_; }
  host::Windows* windows() override;
  host::HotKeyService* hot_keys() override;
  host::Clipboard* clipboard() override;

  void trace(std::string_view line);

  struct View;
  struct Pending;
  class WindowOps;
  class Keys;
  class Clip;

 private:
  void handle_asset(WebKitURISchemeRequest* request);
  void handle_ipc(WebKitURISchemeRequest* request);
  void read_body(std::unique_ptr<Pending> pending);
  void read_more(std::unique_ptr<Pending> pending);
  void body_done(std::unique_ptr<Pending> pending);
  void run_call(std::unique_ptr<Pending> pending, host::Payload payload);
  void run_shell_op(std::unique_ptr<Pending> pending, host::Payload payload);
  void deliver(View& view, std::string_view event, const std::string& json);
  // A shot frame in sealed shared memory to the shot window's page; `done` gets whether it took it.
  void hand_frame(std::string_view label, Fd memory, std::function<void(bool)> done);
  View* find_view(WebKitWebView* view);
  View* find_window(GtkWindow* window);
  View* find_label(std::string_view label);
  // The window's web view, made and put into its window.
  WebKitWebView* make_view(View& view);
  static void size_view(View& view, int width, int height);

  static void on_asset(WebKitURISchemeRequest* request, gpointer self);
  static void on_ipc(WebKitURISchemeRequest* request, gpointer self);
  static void on_body_chunk(GObject* stream, GAsyncResult* result, gpointer pending);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);
  // Asks the page whether its window may close, when it listens for that; false when it does not.
  bool ask_page_to_close(View& view);
  static void on_destroy(GtkWidget* window, gpointer self);
  // The hidden helper windows' pages load after the main window's; `start_deferred` loads them.
  void start_deferred();
  // Replaces a pending start.
  void start_deferred_after(guint ms);
  void start_page(View& view);
  static void on_map_deferred(GtkWidget* window, gpointer self);
  void run_in_page(View& target, const std::string& script, std::unique_ptr<Pending> pending);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_download_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self);
  static gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession* session, gpointer self);

  const AppContext& context_;
  host::Dispatcher dispatcher_;
  host::ManagedStates& states_;
  BridgeOptions options_;
  WebKitWebContext* web_context_ = nullptr;
  std::vector<std::unique_ptr<View>> views_;
  host::WorkerPool pool_{4};
  std::FILE* trace_ = nullptr;
  bool helpers_started_ = false;
  bool page_extension_ = false;
  guint helpers_timer_ = 0;
  std::unique_ptr<WindowOps> window_ops_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<Clip> clip_;
};

}  // namespace sorvik::app
