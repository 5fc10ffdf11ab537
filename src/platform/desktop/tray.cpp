/*
 * Keeps one tray icon in step with what the session offers: an app indicator while a
 * StatusNotifierWatcher has an owner on the session bus, a GtkStatusIcon otherwise. `ensure` looks
 * at the bus on each call and swaps one kind for the other, so at most one of them exists when it
 * returns. Both kinds build their menus from the same entry list and report choices through the
 * same handlers. Clicks on the indicator itself take another path: a bus filter catches them on
 * GDBus's thread and passes them to the main loop through a shared sink that can outlive the tray.
 */
#include "platform/desktop/tray.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace sorvik::platform {

// The status icon of GTK is old but is the only tray there is without a StatusNotifier host.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

std::vector<TrayEntry> tray_menu(std::uint8_t phase) {
  std::vector<TrayEntry> m = {
      {kTrayOpen, "Открыть Sorvik"}, {kTrayQuick, "Быстрый ввод"},      {kTrayShot, "Снимок экрана"},
      {kTraySeparator, ""},          {kTrayFocusOpen, "Открыть фокус"},
  };
  // The phase decides only the middle of the menu. Phase 3 gives 5 + 3 + 3 = 11 entries, phase 0
  // gives 9. An unknown phase adds a second entry with the id kTrayFocusOpen, so ids are not
  // unique within a menu.
  switch (phase) {
    case 0: m.push_back({kTrayFocusStart, "Начать фокус"}); break;
    case 1:
      m.push_back({kTrayFocusPause, "Пауза"});
      m.push_back({kTrayFocusFinish, "Завершить"});
      break;
    case 2:
      m.push_back({kTrayFocusResume, "Продолжить"});
      m.push_back({kTrayFocusFinish, "Завершить"});
      break;
    case 3:
      m.push_back({kTrayFocusRest, "Перерыв"});
      m.push_back({kTrayFocusExtend, "Ещё 5 минут"});
      m.push_back({kTrayFocusLater, "Позже"});
      break;
    case 4:
      m.push_back({kTrayFocusNext, "Начать следующую сессию"});
      m.push_back({kTrayFocusLater, "Позже"});
      break;
    default: m.push_back({kTrayFocusOpen, "Проверить время"});
  }
  m.push_back({kTrayFocusMini, "Мини-таймер поверх окон"});
  m.push_back({kTraySeparator, ""});
  m.push_back({kTrayQuit, "Выйти"});
  return m;
}

std::string focus_word(int id) {
  // Indexed by id, so the words must stay in the order of the TrayId values, which is not the
  // order of the menu: id 4 gives words[0], "open", and id 13 gives words[9], "mini".
  static const char* const words[] = {"open", "start", "pause",  "resume", "finish",
                                      "rest", "next",  "extend", "later",  "mini"};
  if (id < kTrayFocusOpen || id > kTrayFocusMini) return {};
  return words[id - kTrayFocusOpen];
}

// Asks the bus daemon and blocks the caller for up to 2 seconds. No bus, an error or a timeout all
// count as no watcher.
bool status_notifier_watcher_present() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* r =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (!r) return false;
  gboolean owned = FALSE;
  g_variant_get(r, "(b)", &owned);
  g_variant_unref(r);
  return owned;
}

namespace {

// Whether an XEmbed tray manager holds the tray selection of the default screen.
bool tray_manager_present() {
  GdkDisplay* display = gdk_display_get_default();
  // The tray selection is an X11 matter; on any other GDK backend there is no such manager to
  // find.
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  // Each X screen has its own selection: screen 0 gives "_NET_SYSTEM_TRAY_S0".
  std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  return XGetSelectionOwner(x, gdk_x11_get_xatom_by_name_for_display(display, selection.c_str())) != None;
}

// The indicator library answers a click on the item itself with UnknownMethod. Calls to
// Activate and SecondaryActivate on its objects are taken off the bus before it sees them and
// answered here; the click itself is handled on the main loop.
struct ClickSink {
  // `activated` holds a bare pointer to the Parts that made it. Once this is false, a click still
  // queued on the main loop is dropped instead of calling into them.
  std::atomic<bool> alive{true};
  std::function<void()> activated;
};

bool is_item_click(GDBusMessage* m) {
  if (g_dbus_message_get_message_type(m) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
  const char* iface = g_dbus_message_get_interface(m);
  const char* member = g_dbus_message_get_member(m);
  const char* path = g_dbus_message_get_path(m);
  // These header fields may be null, so they are tested before any strcmp.
  if (!iface || !member || !path || std::strcmp(iface, "org.kde.StatusNotifierItem") != 0) return false;
  if (std::strcmp(member, "Activate") != 0 && std::strcmp(member, "SecondaryActivate") != 0) return false;
  return g_str_has_prefix(path, "/org/ayatana/NotificationItem/");
}

// A GDBus filter owns the message it is given: returning it passes it on, returning null after an
// unref swallows it. Outgoing messages come through here as well, among them the reply sent below,
// and are left alone.
GDBusMessage* click_filter(GDBusConnection* bus, GDBusMessage* m, gboolean incoming, gpointer data) {
  if (!incoming || !is_item_click(m)) return m;
  // An empty reply goes out at once, so the sender does not wait for the main loop to handle the
  // click.
  GDBusMessage* reply = g_dbus_message_new_method_reply(m);
  g_dbus_connection_send_message(bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(reply);
  g_object_unref(m);
  // The filter runs on the bus's own thread.
  auto* held = new std::shared_ptr<ClickSink>(*static_cast<std::shared_ptr<ClickSink>*>(data));
  // The null context is the main one, where the handlers and GTK belong. The queued call carries
  // its own shared_ptr, freed by the destroy function, so the sink lives until the call is done
  // even if the tray is removed meanwhile.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer p) {
        auto& sink = *static_cast<std::shared_ptr<ClickSink>*>(p);
        if (sink->alive && sink->activated) sink->activated();
        return G_SOURCE_REMOVE;
      },
      held, +[](gpointer p) { delete static_cast<std::shared_ptr<ClickSink>*>(p); });
  return nullptr;
}

}  // namespace

// The state behind Tray. Signal handlers and the click sink keep its address, so it must stay in
// place and `remove` must run before it is destroyed.
struct Tray::Parts {
  Handlers handlers;
  std::string icon;
  AppIndicator* indicator = nullptr;
  // Owned here with a reference of its own, besides the one the indicator takes.
  GtkWidget* indicator_menu = nullptr;
  // The phase `indicator_menu` was built for; empty while there is no such menu.
  std::optional<std::uint8_t> menu_phase;
  GtkStatusIcon* status = nullptr;
  GDBusConnection* click_bus = nullptr;
  guint click_filter_id = 0;
  std::shared_ptr<ClickSink> clicks;

  std::uint8_t phase() const { return handlers.phase ? handlers.phase() : 0; }

  static void on_item(GtkMenuItem* item, gpointer data) {
    auto* parts = static_cast<Parts*>(data);
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "sorvik-id"));
    if (parts->handlers.chosen) parts->handlers.chosen(id);
  }

  GtkWidget* build_menu(std::uint8_t phase) {
    GtkWidget* menu = gtk_menu_new();
    for (const TrayEntry& e : tray_menu(phase)) {
      GtkWidget* item =
          e.id == kTraySeparator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(e.label.c_str());
      if (e.id != kTraySeparator) {
        // The id travels inside the pointer value itself, so there is nothing to free; `on_item`
        // reads it back under the same key.
        g_object_set_data(G_OBJECT(item), "sorvik-id", GINT_TO_POINTER(e.id));
        g_signal_connect(item, "activate", G_CALLBACK(on_item), this);
      }
      gtk_widget_show(item);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    return menu;
  }

  // Needs `indicator` to be set. The new menu is handed over before the old one is destroyed, so
  // the indicator is not left with a dead menu.
  void set_indicator_menu() {
    std::uint8_t p = phase();
    // Repeated calls in one phase cost nothing: with a menu built for phase 1, only another phase
    // gets past this line.
    if (menu_phase == p && indicator_menu) return;
    GtkWidget* menu = build_menu(p);
    // A new menu has a floating reference; sinking it makes it ours, to be released when the menu
    // is replaced or removed.
    g_object_ref_sink(menu);
    // The old target is an entry of the old menu, so it is let go before that menu is.
    app_indicator_set_secondary_activate_target(indicator, nullptr);
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    // The first entry opens the program on a middle click too.
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    if (children) app_indicator_set_secondary_activate_target(indicator, GTK_WIDGET(children->data));
    g_list_free(children);
    if (indicator_menu) {
      gtk_widget_destroy(indicator_menu);
      g_object_unref(indicator_menu);
    }
    indicator_menu = menu;
    menu_phase = p;
  }

  static void on_activate(GtkStatusIcon*, gpointer data) {
    auto* parts = static_cast<Parts*>(data);
    if (parts->handlers.activated) parts->handlers.activated();
  }

  // Built afresh on each right click, for the phase of that moment.
  static void on_popup(GtkStatusIcon*, guint, guint, gpointer data) {
    auto* parts = static_cast<Parts*>(data);
    GtkWidget* menu = parts->build_menu(parts->phase());
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* m, gpointer) {
                       // GTK deactivates the menu before it activates the chosen entry. Destroying
                       // the menu right here would lose the choice, so that waits for the idle
                       // loop.
                       g_idle_add(
                           +[](gpointer w) {
                             gtk_widget_destroy(GTK_WIDGET(w));
                             return G_SOURCE_REMOVE;
                           },
                           m);
                     }),
                     nullptr);
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }

  void watch_clicks() {
    if (click_filter_id) return;
    click_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!click_bus) return;
    clicks = std::make_shared<ClickSink>();
    clicks->activated = [this] {
      if (handlers.activated) handlers.activated();
    };
    // The filter gets its own shared_ptr to the sink, deleted by GDBus when the filter is gone. It
    // may still be running on the other thread while `unwatch_clicks` works here.
    click_filter_id = g_dbus_connection_add_filter(
        click_bus, click_filter, new std::shared_ptr<ClickSink>(clicks),
        +[](gpointer p) { delete static_cast<std::shared_ptr<ClickSink>*>(p); });
  }

  void unwatch_clicks() {
    // Comes first, so that clicks already on their way find the sink dead. Every step copes with
    // having nothing to undo.
    if (clicks) clicks->alive = false;
    clicks.reset();
    if (click_bus) {
      if (click_filter_id) g_dbus_connection_remove_filter(click_bus, click_filter_id);
      g_object_unref(click_bus);
    }
    click_bus = nullptr;
    click_filter_id = 0;
  }

  void make_indicator() {
    // The filter goes in before the item exists, so the first click is caught too.
    watch_clicks();
    indicator = app_indicator_new("sorvik", icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_title(indicator, kTrayTip);
    set_indicator_menu();
    // Turned active last, with title and menu already in place.
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  }

  void make_status_icon() {
    // An existing file is loaded as a picture; anything else is looked up as a name in the icon
    // theme.
    status = g_file_test(icon.c_str(), G_FILE_TEST_IS_REGULAR) ? gtk_status_icon_new_from_file(icon.c_str())
                                                               : gtk_status_icon_new_from_icon_name(icon.c_str());
    gtk_status_icon_set_tooltip_text(status, kTrayTip);
    gtk_status_icon_set_title(status, "Sorvik");
    g_signal_connect(status, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(status, "popup-menu", G_CALLBACK(on_popup), this);
    gtk_status_icon_set_visible(status, TRUE);
  }

  // Leaves `handlers` and `icon` alone, so a later `ensure` can build the icon again. Each pointer
  // is cleared once released, which makes a second call harmless, as when the destructor follows
  // an explicit removal.
  void remove() {
    unwatch_clicks();
    if (indicator) {
      app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE);
      g_object_unref(indicator);
      indicator = nullptr;
    }
    if (indicator_menu) {
      gtk_widget_destroy(indicator_menu);
      g_object_unref(indicator_menu);
      indicator_menu = nullptr;
    }
    menu_phase.reset();
    if (status) {
      gtk_status_icon_set_visible(status, FALSE);
      g_object_unref(status);
      status = nullptr;
    }
  }
};

Tray::Tray(Handlers handlers, std::string icon) : parts_(std::make_unique<Parts>()) {
  parts_->handlers = std::move(handlers);
  parts_->icon = std::move(icon);
}

Tray::~Tray() { parts_->remove(); }

bool Tray::ensure() {
  Parts& p = *parts_;
  // Asked afresh on each call, since a watcher can come or go during the session.
  if (status_notifier_watcher_present()) {
    // A host came (or the watcher was restarted): the item registers itself again.
    if (p.status) {
      gtk_status_icon_set_visible(p.status, FALSE);
      g_object_unref(p.status);
      p.status = nullptr;
    }
    if (!p.indicator) p.make_indicator();
    return true;
  }
  // The watcher has gone: the indicator goes with its menu and click filter before the status icon
  // takes its place.
  if (p.indicator) p.remove();
  if (!p.status) p.make_status_icon();
  // Embedding needs the main loop to run, so an icon made just now may not be embedded yet; a tray
  // manager being there is enough. On false the status icon is kept, and the next call uses it
  // again.
  return gtk_status_icon_is_embedded(p.status) || tray_manager_present();
}

void Tray::refresh_menu() {
  // A status icon needs nothing here, as its menu is built on each click.
  if (parts_->indicator) parts_->set_indicator_menu();
}

void Tray::remove() { parts_->remove(); }

bool Tray::is_indicator() const { return parts_->indicator != nullptr; }

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace sorvik::platform
