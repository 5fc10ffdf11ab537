// Shot frames handed to a shot window's page in shared memory, through the pages' extension.

#include <gio/gunixfdlist.h>

#include "app/bridge/internal.hpp"
#include "shot/api.hpp"

namespace sorvik::app {

namespace {

// The extension answers this message with whether the page took the frame.
constexpr const char* kFrameMessage = "shot-frame";

struct Handing {
  Bridge* bridge;
  std::string label;
  std::function<void(bool)> done;
};

}  // namespace

void Bridge::hand_frame(std::string_view label, Fd memory, std::function<void(bool)> done) {
  View* v = find_label(label);
  // Only a shot window's own page is handed a frame.
  if (!page_extension_ || v == nullptr || !shot::is_shot_window(label) || !bridge_detail::shows_our_page(v->view)) {
    trace("frame not shared " + std::string(label));
    return done(false);
  }
  int fd = memory.release();
  // The list owns the descriptor from here, and closes it once the message is sent.
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kFrameMessage, nullptr, fds);
  g_object_unref(fds);
  webkit_web_view_send_message_to_page(
      v->view, message, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Handing> h(static_cast<Handing*>(data));
        GError* error = nullptr;
        WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
        GVariant* answer = reply ? webkit_user_message_get_parameters(reply) : nullptr;
        const bool taken =
            answer != nullptr && g_variant_is_of_type(answer, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(answer);
        h->bridge->trace(std::string(taken ? "frame shared " : "frame not shared ") + h->label +
                         (error ? std::string(": ") + error->message : std::string()));
        g_clear_error(&error);
        if (reply) g_object_unref(reply);
        h->done(taken);
      },
      new Handing{this, std::string(label), std::move(done)});
}

}  // namespace sorvik::app
