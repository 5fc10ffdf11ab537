/*
 * Sends notices to the desktop's notification service without making the caller wait for them to
 * be shown. send_desktop_notice asks the session bus whether the service runs or can be started,
 * cuts both texts to their limits and queues the notice. One detached thread takes notices from
 * the queue in order, escapes the body and calls libnotify. A true result therefore means queued:
 * a later failure to show the notice is not reported.
 */
#include "platform/desktop/notices.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace sorvik::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";

// One code point from UTF-8; a broken sequence reads as U+FFFD over one byte.
char32_t next_code_point(std::string_view s, std::size_t& i, std::size_t& length) {
  auto b = static_cast<unsigned char>(s[i]);
  // The top bits of the lead byte give the length: 0xD0 >> 5 is 6, so two bytes, and with 0xB6
  // next (0x10 << 6) | 0x36 is U+0436. 0 marks a byte that cannot start a character.
  int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    length = 1;
    return U'\uFFFD';
  }
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      length = 1;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  length = static_cast<std::size_t>(n);
  return cp;
}

bool service_present(GDBusConnection* bus) {
  // A service that is not running may still be activatable: the bus starts it at the first call.
  // Each question waits at most 2000 ms, and an unanswered one counts as no.
  for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
    bool owner = std::string_view(method) == "NameHasOwner";
    GVariant* r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        owner ? g_variant_new("(s)", kService) : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!r) continue;
    bool found = false;
    if (owner) {
      gboolean has = FALSE;
      g_variant_get(r, "(b)", &has);
      found = has;
    } else {
      GVariantIter* it = nullptr;
      const gchar* name = nullptr;
      g_variant_get(r, "(as)", &it);
      while (g_variant_iter_next(it, "&s", &name)) found = found || g_str_equal(name, kService);
      g_variant_iter_free(it);
    }
    g_variant_unref(r);
    if (found) return true;
  }
  return false;
}

// libnotify lives on this thread alone; showing a notice waits for the service there.
class NoticeThread {
 public:
  static NoticeThread& get() {
    static NoticeThread* t = new NoticeThread();  // never destroyed: it serves until the end
    return *t;
  }
  bool started() const { return started_; }
  void post(DesktopNotice n) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(n));
    }
    wake_.notify_one();
  }

 private:
  NoticeThread() {
    // std::thread throws when no thread can be made; send_desktop_notice then returns false
    // instead of queueing for nobody.
    try {
      std::thread([this] { serve(); }).detach();
      started_ = true;
    } catch (const std::exception&) {
      started_ = false;
    }
  }
  void serve() {
    GMainContext* context = g_main_context_new();
    // GLib objects made on this thread now deliver their signals to its own context, which the
    // loop below drains after each notice.
    g_main_context_push_thread_default(context);
    notify_init("Sorvik");
    for (;;) {
      DesktopNotice n;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        // Taken out under the lock but shown after it is dropped, so a slow service does not hold
        // up post.
        n = std::move(queue_.front());
        queue_.pop_front();
      }
      // Escaped after the cut, so an entity is never split and its extra letters do not count
      // towards the limit.
      std::string body = escape_notice_markup(n.body);
      NotifyNotification* shown = notify_notification_new(n.title.c_str(), body.c_str(), nullptr);
      notify_notification_set_app_name(shown, "Sorvik");
      notify_notification_set_hint(shown, "suppress-sound", g_variant_new_boolean(n.silent));
      notify_notification_show(shown, nullptr);
      g_object_unref(shown);
      while (g_main_context_iteration(context, FALSE)) {}
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<DesktopNotice> queue_;
  bool started_ = false;
};

}  // namespace

std::string fit_utf16_field(std::string_view utf8, std::size_t field_units) {
  std::string out;
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 0;
    char32_t cp = next_code_point(utf8, i, length);
    std::size_t at = i;
    i += length;
    if (cp == 0) continue;
    // With 254 units used in a field of 256, a surrogate pair gives 254 + 2 + 1 = 257 and ends the
    // text; after 253 units it still fits.
    std::size_t u = cp > 0xFFFF ? 2 : 1;
    // The character and the terminator after it must both fit.
    if (units + u + 1 > field_units) break;
    units += u;
    if (cp == U'\uFFFD' && length == 1) out += "\xEF\xBF\xBD";
    else out.append(utf8.substr(at, length));
  }
  return out;
}

std::string escape_notice_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

bool send_desktop_notice(const DesktopNotice& notice) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  bool present = service_present(bus);
  g_object_unref(bus);
  NoticeThread& thread = NoticeThread::get();
  if (!present || !thread.started()) return false;
  thread.post({fit_utf16_field(notice.title, kNoticeTitleUnits), fit_utf16_field(notice.body, kNoticeBodyUnits),
               notice.silent});
  return true;
}

}  // namespace sorvik::platform
