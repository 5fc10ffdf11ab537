/*
 * Ties the main window to the desktop around it: the tray, notices, sound, sleep and closing.
 * install() fills one Parts object and gives its raw pointer to GTK signals, the bus watch, the
 * sleep watch, the ticker and callbacks placed in shared states. The returned hook owns Parts, so
 * its destructor has to detach these before Parts is freed. Parts::main turns null once the window
 * is destroyed, which tells later callbacks and the destructor to leave it alone.
 */
#include "app/main_window_hook.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "app/ticker.hpp"
#include "commands/reminder_step.hpp"
#include "commands/storage_dispatch.hpp"
#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "host/time_cells.hpp"
#include "json/writer.hpp"
#include "platform/desktop/care.hpp"
#include "platform/desktop/notices.hpp"
#include "platform/desktop/sleep_watch.hpp"
#include "platform/desktop/sound.hpp"
#include "platform/desktop/tray.hpp"
#include "shot/api.hpp"
#include "sorvik/identity.hpp"
#include "storage/slot.hpp"

namespace sorvik::app {

namespace {

// The icon picture: the window's own, written where the tray host can read it.
std::string tray_icon_file(GtkWindow* window) {
  GdkPixbuf* icon = gtk_window_get_icon(window);
  GList* defaults = nullptr;
  if (!icon) {
    defaults = gtk_window_get_default_icon_list();
    if (defaults) icon = GDK_PIXBUF(defaults->data);
  }
  std::string path;
  if (icon) {
    // The process id keeps running instances apart: process 4321 writes to sorvik-4321 in the
    // user's runtime folder. Mode 0700 closes a newly made folder to other users.
    std::string folder = std::string(g_get_user_runtime_dir()) + "/sorvik-" + std::to_string(getpid());
    g_mkdir_with_parents(folder.c_str(), 0700);
    std::string file = folder + "/sorvik.png";
    if (gdk_pixbuf_save(icon, file.c_str(), "png", nullptr, nullptr)) path = file;
  }
  // Frees just the list, as the pictures in it still belong to GTK. When the window had its own
  // icon the list is null and this does nothing.
  g_list_free(defaults);
  // With no icon, or one that could not be saved, a bare icon name is used instead of a path.
  return path.empty() ? std::string("sorvik") : path;
}

}  // namespace

struct MainWindowHook::Parts {
  Bridge* bridge = nullptr;
  GtkWindow* main = nullptr;
  host::Desktop* desktop = nullptr;
  windows::Helpers* helpers = nullptr;
  std::unique_ptr<platform::Tray> tray;
  std::unique_ptr<Ticker> ticker;
  std::unique_ptr<platform::SleepWatch> sleep;
  // Kept so that the destructor can disconnect exactly these handlers.
  gulong state_handler = 0, hide_handler = 0, destroy_handler = 0;
  guint watcher_watch = 0;
  // Set by the first report of the bus watch, whichever kind it is. With no tray host at start,
  // the first "gone" report only sets this, and a host appearing later goes through on_watcher().
  bool watcher_seen = false;

  // The tray host came back (or went): the icon is made again where it can be shown; when it
  // cannot, the main window comes back so that it is never out of reach.
  static void on_watcher(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
    auto* p = static_cast<Parts*>(self);
    if (!p->main) return;
    // ensure() stands first in the condition, so the icon is tried again even while the window is
    // visible.
    if (!p->tray->ensure() && !gtk_widget_get_visible(GTK_WIDGET(p->main))) p->bridge->present(identity::kMainLabel);
  }
  static void on_watcher_gone(GDBusConnection* c, const gchar* name, gpointer self) {
    auto* p = static_cast<Parts*>(self);
    // The first report only tells that there is none at start.
    if (!std::exchange(p->watcher_seen, true)) return;
    on_watcher(c, name, nullptr, self);
  }

  void lock_diary() { bridge->emit(identity::kMainLabel, "diary-lock", "null"); }

  void focus_command(const std::string& word) {
    std::string text;
    // The event payload is JSON text, so the word is escaped before it is sent.
    json::append_escaped(text, word);
    bridge->emit(identity::kMainLabel, "focus-command", std::move(text));
  }

  void chosen(int id) {
    switch (id) {
      case platform::kTrayOpen: bridge->present(identity::kMainLabel); break;
      case platform::kTrayQuit:
        // Back on screen, then the page's own close guard decides; the tray rule does not apply.
        bridge->present(identity::kMainLabel);
        bridge->request_close(identity::kMainLabel);
        break;
      case platform::kTrayFocusOpen:
        bridge->present(identity::kMainLabel);
        focus_command("open");
        break;
      case platform::kTrayShot:
        // The menu took nothing from the window in front, so the shot sees it as it was.
        shot::emit_shot_intent(*bridge);
        break;
      case platform::kTrayQuick:
        // A tray menu takes no window's place, so the one in front is the one to return to.
        windows::show_quick_window(*bridge, windows::foreground_window(*bridge));
        break;
      default:
        // Ids without a case of their own are looked up as focus words; an empty word means there
        // is nothing to send.
        if (auto word = platform::focus_word(id); !word.empty()) focus_command(word);
    }
  }

  static gboolean on_state(GtkWidget*, GdkEventWindowState* e, gpointer self) {
    // Minimising locks once; restoring says nothing.
    if ((e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED))
      static_cast<Parts*>(self)->lock_diary();
    // FALSE lets the event go on to the other handlers.
    return FALSE;
  }
  // Hiding to the tray on close also passes through here, so the diary is locked on that path too.
  static void on_hide(GtkWidget*, gpointer self) { static_cast<Parts*>(self)->lock_diary(); }
  // before_close uses main, so it is cleared along with it. The tray icon goes as well, since its
  // menu acts on this window.
  static void on_destroy(GtkWidget*, gpointer self) {
    auto* p = static_cast<Parts*>(self);
    p->main = nullptr;
    p->bridge->before_close = nullptr;
    if (p->tray) p->tray->remove();
  }
};

MainWindowHook::MainWindowHook(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

MainWindowHook::~MainWindowHook() {
  // The ticker and the sleep watch go first, because their callbacks use the other parts.
  parts_->ticker.reset();
  parts_->sleep.reset();
  if (parts_->watcher_watch) g_bus_unwatch_name(parts_->watcher_watch);
  // After the window's own destruction main is null and its handlers are already gone, so there is
  // nothing to disconnect.
  if (parts_->main) {
    g_signal_handler_disconnect(parts_->main, parts_->state_handler);
    g_signal_handler_disconnect(parts_->main, parts_->hide_handler);
    g_signal_handler_disconnect(parts_->main, parts_->destroy_handler);
  }
  parts_->bridge->before_close = nullptr;
  host::Desktop* d = parts_->desktop;
  // The Desktop state is not owned here and may outlive the hook; callbacks left in it would hold
  // a pointer to freed Parts.
  d->notify = nullptr;
  d->beep = nullptr;
  d->play_wave = nullptr;
  d->ensure_tray_icon = nullptr;
  d->hide_window = nullptr;
  d->has_window = nullptr;
  d->open_uri = nullptr;
  d->care_available = nullptr;
  parts_->helpers->phase_changed = nullptr;
}

Result<std::unique_ptr<MainWindowHook>> MainWindowHook::install(Bridge& bridge, bool tray_flag) {
  GtkWindow* main = bridge.window(identity::kMainLabel);
  // Returned before anything is connected, so a missing window leaves the bridge and the shared
  // states as they were.
  if (!main) return unexpected(std::string("Не найдено окно Sorvik"));
  auto p = std::make_unique<Parts>();
  // This address stays valid when the unique_ptr moves into the hook at the end, so callbacks can
  // capture it now.
  Parts* parts = p.get();
  parts->bridge = &bridge;
  parts->main = main;
  host::ManagedStates& states = bridge.states();
  parts->desktop = &states.get<host::Desktop>();
  host::Desktop& desktop = *parts->desktop;
  parts->helpers = &states.get<windows::Helpers>();
  windows::Helpers& helpers = *parts->helpers;

  // The focus phase is given as a callback, so the tray reads the current value instead of one
  // copied at start.
  parts->tray = std::make_unique<platform::Tray>(
      platform::Tray::Handlers{[parts](int id) { parts->chosen(id); },
                               [parts] { parts->bridge->present(identity::kMainLabel); },
                               [&helpers] { return helpers.focus_phase.load(); }},
      tray_icon_file(main));

  desktop.notify = [](const std::string& title, const std::string& body, bool silent) {
    return platform::send_desktop_notice({title, body, silent});
  };
  desktop.beep = [] { platform::system_beep(); };
  // What is passed on is the function that produces the wave, not finished bytes.
  desktop.play_wave = [](std::function<std::vector<std::uint8_t>()> render) {
    platform::play_wave_detached(std::move(render));
  };
  helpers.phase_changed = [parts] {
    // The menu is left alone once the window is gone, because the icon was removed with it.
    if (parts->main) parts->tray->refresh_menu();
  };
  desktop.ensure_tray_icon = [parts] { return parts->tray->ensure(); };
  desktop.hide_window = [parts](std::string_view label) {
    GtkWindow* w = parts->bridge->window(label);
    if (!w) return false;
    gtk_widget_hide(GTK_WIDGET(w));
    // True means the window was found, even if it was hidden already.
    return true;
  };
  desktop.has_window = [parts](std::string_view label) { return parts->bridge->window(label) != nullptr; };
  desktop.open_uri = [](const std::string& uri) {
    GError* error = nullptr;
    bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    // The reason for a failure is dropped and the caller learns only that it failed; clearing a
    // null error does nothing.
    g_clear_error(&error);
    return ok;
  };

  desktop.care_available = [parts](std::string_view label, bool inside) {
    GtkWindow* w = parts->bridge->window(label);
    return w != nullptr && platform::care_allowed(platform::read_care_facts(w), inside);
  };

  // Closing with close-to-tray on hides the window, but only when the icon is there to bring it
  // back; otherwise the close goes on.
  bridge.before_close = [parts, &states](std::string_view label) {
    auto* slot = states.try_get<storage::StoreSlot>();
    // ensure() is tested last, so the tray is asked only for the main window with the setting on.
    // A missing store slot counts as the setting being off.
    if (label != identity::kMainLabel || !slot || !slot->close_to_tray.load() || !parts->tray->ensure()) return false;
    gtk_widget_hide(GTK_WIDGET(parts->main));
    return true;
  };
  parts->state_handler = g_signal_connect(main, "window-state-event", G_CALLBACK(&Parts::on_state), parts);
  parts->hide_handler = g_signal_connect(main, "hide", G_CALLBACK(&Parts::on_hide), parts);
  parts->destroy_handler = g_signal_connect(main, "destroy", G_CALLBACK(&Parts::on_destroy), parts);

  bool icon = parts->tray->ensure();
  // The tray flag starts the window hidden; without an icon the user would have no way to reach
  // it.
  if (tray_flag && !icon) bridge.present(identity::kMainLabel);
  parts->watcher_watch = g_bus_watch_name(
      G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection* c, const gchar* n, const gchar* o, gpointer self) {
        auto* p = static_cast<Parts*>(self);
        if (!std::exchange(p->watcher_seen, true)) return;  // there at start: already used
        Parts::on_watcher(c, n, o, self);
      },
      &Parts::on_watcher_gone, parts, nullptr);

  host::TimeCells& cells = states.get<host::TimeCells>();
  parts->sleep = platform::watch_system_sleep(
      [parts, &cells] {
        // The time of suspension is stored before the page is told to lock.
        cells.last_suspend_at.store(host::unix_millis_now());
        parts->lock_diary();
      },
      [parts] { parts->focus_command("wake"); });

  // Made last, once the tray and the other parts that its callback uses are in place.
  parts->ticker = std::make_unique<Ticker>(bridge, states.get<host::TimeCells>(), [parts] {
    commands::reminder_step(*parts->bridge);
    if (parts->main) parts->tray->refresh_menu();
  });
  return std::unique_ptr<MainWindowHook>(new MainWindowHook(std::move(p)));
}

}  // namespace sorvik::app
