// The window operations and shortcuts that helper windows and screenshots use through the shell.
#include <unistd.h>

#include <algorithm>
#include <map>

#include "app/bridge/internal.hpp"
#include "platform/desktop/clipboard.hpp"
#include "platform/desktop/helper_windows.hpp"
#include "platform/desktop/hot_keys.hpp"

namespace sorvik::app {

// Windows are named by label and looked up in the bridge again on each call, so no GTK pointer is
// kept here that could go stale. With an unknown label, the operations that return bool give
// false, handle() gives 0 and the void ones do nothing.
class Bridge::WindowOps final : public host::Windows {
 public:
  explicit WindowOps(Bridge& b) : b_(b) {}

  bool create(const host::WindowSpec& s) override {
    // The label is the key for the later calls, so one already in use is refused before any window
    // is built.
    if (b_.find_label(s.label) != nullptr) return false;
    WindowConfig c;
    c.label = s.label;
    c.title = s.title;
    c.width = s.width;
    c.height = s.height;
    // The defaults of WindowConfig, 740 × 540, are made for the main window and would hold a small
    // helper far above its size.
    c.min_width = 1;
    c.min_height = 1;
    c.centered = s.centered;
    c.resizable = s.resizable;
    c.decorations = s.decorations;
    c.always_on_top = s.always_on_top;
    c.skip_taskbar = s.skip_taskbar;
    c.visible = s.visible;
    c.focus = s.focus_on_map;
    if (s.transparent) c.background = {0, 0, 0, 0};
    GtkWindow* w = b_.create_window(c);
    if (w == nullptr) return false;
    gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
    if (s.transparent) {
      GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(w));
      // The visual has to be set before the window is realized below, because the display window
      // is created with it. Where the screen has no RGBA visual the window keeps its default one.
      if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(w), rgba);
      gtk_widget_set_app_paintable(GTK_WIDGET(w), TRUE);
    }
    // The view would ask for more than a small helper window's size.
    if (View* v = b_.find_window(w)) size_view(*v, s.width, s.height);
    // A display window from the start, so that it has a handle before it is first shown. A window
    // without its view yet would be made at least 200 × 200; asked for its size just for this, it
    // is made at that size and keeps it while hidden.
    gtk_widget_set_size_request(GTK_WIDGET(w), s.width, s.height);
    // Realizing makes the display window without mapping it, so nothing appears on screen yet.
    gtk_widget_realize(GTK_WIDGET(w));
    // -1 withdraws the request; left in place it would be a minimum, and place() could not make
    // the window smaller later.
    gtk_widget_set_size_request(GTK_WIDGET(w), -1, -1);
    return true;
  }
  bool exists(std::string_view label) override { return b_.find_label(label) != nullptr; }
  void hand_frame(std::string_view label, Fd memory, std::function<void(bool)> done) override {
    b_.hand_frame(label, std::move(memory), std::move(done));
  }
  // False also covers a window that exists but has no deferred address, so a caller cannot tell
  // that from an unknown label.
  bool start_page(std::string_view label) override {
    View* v = b_.find_label(label);
    if (v == nullptr || v->deferred_uri.empty()) return false;
    b_.trace("page " + v->label);
    b_.start_page(*v);
    return true;
  }
  // Runs work once on the main loop after at least ms milliseconds. GLib carries a single pointer,
  // so the function moves to the heap and the destroy notify deletes it when the source goes. The
  // source id is not kept: the caller cannot cancel, and whatever work captures must still be
  // alive when it runs.
  bool after(unsigned ms, std::function<void()> work) override {
    auto* kept = new std::function<void()>(std::move(work));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        +[](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        kept, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return true;
  }
  std::vector<std::string> labels() override {
    std::vector<std::string> out;
    // Labels are copied out, so a caller may destroy windows while walking the result.
    for (const auto& v : b_.views_) out.push_back(v->label);
    return out;
  }
  void show(std::string_view label) override {
    if (View* v = b_.find_label(label)) gtk_widget_show(GTK_WIDGET(v->window));
  }
  void hide(std::string_view label) override {
    if (View* v = b_.find_label(label)) gtk_widget_hide(GTK_WIDGET(v->window));
  }
  void destroy(std::string_view label) override {
    if (View* v = b_.find_label(label)) gtk_widget_destroy(GTK_WIDGET(v->window));
  }
  void focus(std::string_view label) override {
    View* v = b_.find_label(label);
    if (v == nullptr) return;
    gtk_widget_show(GTK_WIDGET(v->window));
    gtk_window_present(v->window);
    // The window can exist before its view does; then it is raised without moving the keyboard
    // focus inside it.
    if (v->view != nullptr) gtk_widget_grab_focus(GTK_WIDGET(v->view));
  }
  // Takes device pixels relative to the primary monitor and shows the window there. For a monitor
  // at logical 1920,0 with scale 2, the rectangle 200,100 801 × 600 becomes position 2020,50 and
  // size 400 × 300, as integer division drops the remainder. An empty rectangle is refused before
  // anything changes.
  bool place(std::string_view label, host::PixelRect r) override {
    View* v = b_.find_label(label);
    if (v == nullptr || r.w <= 0 || r.h <= 0) return false;
    GtkWidget* w = GTK_WIDGET(v->window);
    GdkDisplay* display = gtk_widget_get_display(w);
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // GDK may report no primary monitor, so the first one is used; with no monitor at all the
    // scale stays 1 and the origin 0,0.
    if (primary == nullptr) primary = gdk_display_get_monitor(display, 0);
    int scale = primary != nullptr ? gdk_monitor_get_scale_factor(primary) : 1;
    GdkRectangle geo{0, 0, 0, 0};
    if (primary != nullptr) gdk_monitor_get_geometry(primary, &geo);
    // Device pixels from the primary monitor's corner to the toolkit's logical root coordinates.
    const int x = geo.x + r.x / scale, y = geo.y + r.y / scale;
    gtk_window_set_keep_above(v->window, TRUE);
    gtk_window_move(v->window, x, y);
    // The view asks for the size it was made with: a pinned shot is smaller than that.
    const int width = std::max(1, r.w / scale), height = std::max(1, r.h / scale);
    size_view(*v, width, height);
    // fixed_size remembers the first finding, because the window is turned resizable just below.
    // Without it a second call would skip this block and leave the old hints in force.
    if (!gtk_window_get_resizable(v->window) || v->fixed_size) {
      // The toolkit keeps a window that is not resizable at the size it first had; this one is
      // sized here and nowhere else, so its hints hold it at exactly this size instead.
      v->fixed_size = true;
      gtk_window_set_resizable(v->window, TRUE);
      GdkGeometry fixed{};
      fixed.min_width = fixed.max_width = width;
      fixed.min_height = fixed.max_height = height;
      gtk_window_set_geometry_hints(v->window, nullptr, &fixed,
                                    static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    // Comes after the hints, since a resize is held within them: going from 400 to 500 wide under
    // the old hints would stay at 400.
    gtk_window_resize(v->window, width, height);
    gtk_widget_show(w);
    // Window managers may ignore a position asked for before the window is mapped, so the move is
    // repeated once it is shown.
    gtk_window_move(v->window, x, y);
    gtk_window_present(v->window);
    // This reads the widget's visible flag, which does not prove that the window manager has
    // already mapped the window.
    return gtk_widget_get_visible(w);
  }
  // The GtkWindow itself, passed without a type and without an added reference, so the caller must
  // not unref it.
  void* native(std::string_view label) override {
    View* v = b_.find_label(label);
    return v ? v->window : nullptr;
  }
  // Callbacks add up, so several callers can wait for the same window. For an unknown label the
  // callback is dropped without being called.
  void on_destroyed(std::string_view label, std::function<void()> done) override {
    if (View* v = b_.find_label(label)) v->destroyed.push_back(std::move(done));
  }
  void on_close_request(std::string_view label, std::function<void()> instead) override {
    // One replacement is held per window: a later call overwrites the earlier one.
    if (View* v = b_.find_label(label)) v->close_instead = std::move(instead);
  }
  void present(std::string_view label) override { b_.present(label); }
  void begin_drag(std::string_view label) override {
    View* v = b_.find_label(label);
    if (v == nullptr) return;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(v->window)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return;
    int x = 0, y = 0;
    // The position is in root coordinates, which is what the move below expects. From there on the
    // window manager carries the drag.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(v->window, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
  }
  std::optional<Monitor> monitor_of(std::string_view label) override {
    View* v = b_.find_label(label);
    // An unknown label does not end the call: a null window is passed on, and nullopt is returned
    // only if no area comes back for it.
    auto m = platform::monitor_area(v ? v->window : nullptr);
    if (!m) return std::nullopt;
    return Monitor{{m->work_area.x, m->work_area.y, m->work_area.w, m->work_area.h}, double(m->scale)};
  }
  bool set_region(std::string_view label, const std::vector<host::PixelRect>& rects) override {
    View* v = b_.find_label(label);
    if (v == nullptr) return false;
    std::vector<platform::DeviceRect> parts;
    // Unlike in place(), the rectangles are passed on as device pixels, with no scaling and no
    // monitor offset.
    for (const auto& r : rects) parts.push_back({r.x, r.y, r.w, r.h});
    return platform::shape_window(v->window, parts);
  }
  bool place_passive(std::string_view label, host::PixelRect r) override {
    View* v = b_.find_label(label);
    return v != nullptr && platform::show_passive(v->window, {r.x, r.y, r.w, r.h});
  }
  std::uint64_t handle(std::string_view label) override {
    View* v = b_.find_label(label);
    return v ? platform::window_handle(v->window) : 0;
  }
  // This and the two calls below work on raw handles and do not consult the bridge's views.
  std::uint64_t foreground() override { return platform::active_window(); }
  bool viewable(std::uint64_t handle) override { return platform::window_viewable(handle); }
  void activate(std::uint64_t handle) override { platform::activate_window(handle); }

 private:
  Bridge& b_;
};

// Handlers and registrations are kept apart: the handler is looked up when the key is pressed, so
// it may be set before or after register_hot_key() and replaced at any time.
class Bridge::Keys final : public host::HotKeyService {
 public:
  bool register_hot_key(int id, unsigned modifiers, std::uint16_t key) override {
    return keys().register_key(id, modifiers, key);
  }
  void unregister_hot_key(int id) override {
    // Before the first registration there is no platform object, and none is made just to remove a
    // key. The handler stays in the map and serves again if the id is registered anew.
    if (keys_) keys_->unregister_key(id);
  }
  void on_hot_key(int id, std::function<void()> pressed) override { handlers_[id] = std::move(pressed); }

 private:
  platform::HotKeys& keys() {
    if (!keys_)
      keys_ = std::make_unique<platform::HotKeys>([this](int id) {
        auto it = handlers_.find(id);
        // An id with no handler, or an empty one, is ignored; calling an empty std::function would
        // throw.
        if (it != handlers_.end() && it->second) it->second();
      });
    return *keys_;
  }
  std::unique_ptr<platform::HotKeys> keys_;
  std::map<int, std::function<void()>> handlers_;
};

class Bridge::Clip final : public host::Clipboard {
 public:
  // The answer comes through done, with either the error text or the list, so the caller must not
  // expect a result when this returns.
  void read_files(std::function<void(Result<std::vector<host::ClipboardFile>>)> done) override {
    platform::read_clipboard_files([done = std::move(done)](Result<std::vector<platform::PastedFile>> r) {
      if (!r) return done(unexpected(std::string(r.error())));
      std::vector<host::ClipboardFile> out;
      out.reserve(r->size());
      // The result belongs to this callback, so names, types and contents are moved out of it
      // instead of copied.
      for (auto& f : *r) out.push_back({std::move(f.name), std::move(f.mime), std::move(f.data)});
      done(std::move(out));
    });
  }
};

// Here, where the window operations are complete types.
Bridge::Bridge(const AppContext& context, host::Dispatcher dispatcher, host::ManagedStates& states,
               BridgeOptions options)
    : context_(context), dispatcher_(std::move(dispatcher)), states_(states), options_(std::move(options)) {
  // Append mode keeps the lines of earlier runs, and the process id written next marks where this
  // run begins.
  if (!options_.trace_path.empty()) trace_ = std::fopen(options_.trace_path.c_str(), "a");
  trace("start " + std::to_string(getpid()));
}

// The timer goes first, so that it cannot fire into a bridge being taken apart. The trace file
// closes last, after the services that hold or use the bridge.
Bridge::~Bridge() {
  if (helpers_timer_ != 0) g_source_remove(helpers_timer_);
  window_ops_.reset();
  keys_.reset();
  clip_.reset();
  if (trace_) std::fclose(trace_);
}

host::Windows* Bridge::windows() {
  // Built on first use and kept; the bridge owns it, so the returned pointer is valid until the
  // bridge is destroyed. The two getters below work the same way.
  if (!window_ops_) window_ops_ = std::make_unique<WindowOps>(*this);
  return window_ops_.get();
}

host::HotKeyService* Bridge::hot_keys() {
  if (!keys_) keys_ = std::make_unique<Keys>();
  return keys_.get();
}

host::Clipboard* Bridge::clipboard() {
  if (!clip_) clip_ = std::make_unique<Clip>();
  return clip_.get();
}

}  // namespace sorvik::app
