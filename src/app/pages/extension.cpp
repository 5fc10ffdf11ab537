// Loaded by WebKit into every page process of the program. A shot window's page gets its frame
// from here: the program sends the frame in sealed shared memory, and this hands it to the page
// as an ArrayBuffer, so the 8 MB of pixels never cross the command channel's scheme.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr const char* kFrameMessage = "shot-frame";
constexpr const char* kMainFrame = "sorvik-main-frame";

// The program's own pages, "sorvik://localhost/", as the program says at start: no other page
// is ever handed a frame.
std::string page_prefix;

bool ours(const char* uri) {
  return uri != nullptr && !page_prefix.empty() && std::string_view(uri).starts_with(page_prefix);
}

// The frame read into an ArrayBuffer of the script engine. The engine keeps array buffers in its
// own caged memory and ends the page process when handed one over foreign memory (a mapping), so
// the shared memory is read once here instead: one copy in memory, no pipe, no scheme.
JSCValue* read_frame(JSCContext* context, GUnixFDList* fds) {
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1) return nullptr;
  int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return nullptr;
  JSCValue* buffer = nullptr;
  struct stat st {};
  // Sealed, the memory cannot change or shrink while it is read.
  constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_WRITE;
  int seals = fcntl(fd, F_GET_SEALS);
  if (seals >= 0 && (seals & kSeals) == kSeals && fstat(fd, &st) == 0 && st.st_size > 0) {
    auto size = static_cast<std::size_t>(st.st_size);
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    gsize length = 0;
    auto* into = array ? static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &length)) : nullptr;
    std::size_t done = 0;
    while (into != nullptr && length == size && done < size) {
      ssize_t n = pread(fd, into + done, size - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == size) buffer = jsc_value_typed_array_get_buffer(array);
    if (array) g_object_unref(array);
  }
  close(fd);
  return buffer;
}

// Calls the page's `__SORVIK__.frame(buffer)`; true when a view of the page took the frame.
bool deliver(WebKitWebPage* page, WebKitUserMessage* message) {
  auto* frame = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kMainFrame));
  if (frame == nullptr || !ours(webkit_frame_get_uri(frame)) || !ours(webkit_web_page_get_uri(page))) return false;
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* shell = jsc_context_get_value(context, "__SORVIK__");
  JSCValue* take = jsc_value_is_object(shell) ? jsc_value_object_get_property(shell, "frame") : nullptr;
  bool taken = false;
  if (take != nullptr && jsc_value_is_function(take)) {
    if (JSCValue* buffer = read_frame(context, webkit_user_message_get_fd_list(message))) {
      JSCValue* result = jsc_value_function_call(take, JSC_TYPE_VALUE, buffer, G_TYPE_NONE);
      taken = result != nullptr && jsc_value_is_boolean(result) && jsc_value_to_boolean(result);
      if (result) g_object_unref(result);
      g_object_unref(buffer);
      jsc_context_clear_exception(context);
    }
  }
  if (take) g_object_unref(take);
  g_object_unref(shell);
  g_object_unref(context);
  return taken;
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kFrameMessage) != 0) return FALSE;
  const bool taken = deliver(page, message);
  webkit_user_message_send_reply(message, webkit_user_message_new(kFrameMessage, g_variant_new_boolean(taken)));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

// The main frame is kept from its window object's start: the page no longer gives it out.
void on_window_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  g_object_set_data_full(G_OBJECT(page), kMainFrame, g_object_ref(frame), g_object_unref);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  auto* origin = const_cast<GVariant*>(data);
  // Started by anything else than the program, it stays idle.
  if (origin == nullptr || !g_variant_is_of_type(origin, G_VARIANT_TYPE_STRING)) return;
  page_prefix = std::string(g_variant_get_string(origin, nullptr)) + "/";
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_cleared), nullptr);
}
