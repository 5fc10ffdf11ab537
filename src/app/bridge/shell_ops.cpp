// The shell's own operations that pages may use: listening to events, closing, dragging.

#include "app/bridge/internal.hpp"

#include "app/policy.hpp"
#include "json/writer.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::app {

using namespace bridge_detail;

void Bridge::run_shell_op(std::unique_ptr<Pending> pending, host::Payload payload) {
  View* v = find_view(pending->view);
  const std::string& op = pending->name;
  auto ok = [&](std::string json) {
    finish(pending->request, 200, "OK", "application/json", bytes_of(json), nullptr, true);
  };
  const json::Value* value = std::get_if<json::Value>(&payload);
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
    if (op == "listen") ++v->listening[*event];
    else if (auto it = v->listening.find(*event); it != v->listening.end() && --it->second <= 0) v->listening.erase(it);
    ok("null");
    return;
  }
  if (op == "destroy") {
    GtkWindow* w = v->window;
    ok("null");
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer w) -> gboolean {
          gtk_widget_destroy(GTK_WIDGET(w));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(w), g_object_unref);
    return;
  }
  if (op == "drag") {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(v->window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(v->window, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
    ok("null");
    return;
  }
  // Test builds only: the body back as it was read, and an event with a payload of our choice.
  if (op == "echo") {
    if (auto* bytes = std::get_if<host::Bytes>(&payload)) {
      finish(pending->request, 200, "OK", "application/octet-stream", g_bytes_new(bytes->data(), bytes->size()),
             nullptr, true);
    } else {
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
    ok("null");
    emit(v->label, *event, p ? json::to_text(*p) : "null");
    return;
  }
  // Test builds only: a window of our own under any label, whose page runs a script once loaded.
  if (op == "open") {
    auto label = text_arg("label");
    if (!label || label->empty() || find_label(*label) != nullptr || context_.windows.empty()) {
      finish_refusal(pending->request, "Command __shell/open: invalid label");
      return;
    }
    WindowConfig config = context_.windows.front();
    config.label = *label;
    config.title = "Sorvik " + *label;
    View* made = find_window(create_window(config));
    if (auto script = text_arg("script"); script && made) made->after_load = *script;
    ok("null");
    return;
  }
  // Test builds only: runs an async function body in the page of another window and answers what
  // it returns, so that tests can act as the helper windows' pages.
  if (op == "run") {
    auto label = text_arg("label");
    auto script = text_arg("script");
    View* target = label ? find_label(*label) : nullptr;
    if (target == nullptr || !script) {
      finish_refusal(pending->request, "Command __shell/run: no such window");
      return;
    }
    // A helper page not started or still loading runs the script once it has loaded.
    const bool waiting = !target->deferred_uri.empty();
    start_page(*target);
    if (waiting || webkit_web_view_is_loading(target->view)) {
      auto later = std::make_shared<std::unique_ptr<Pending>>(std::move(pending));
      target->when_loaded.push_back(
          [this, later, script = *script](View& v) { run_in_page(v, script, std::move(*later)); });
      return;
    }
    run_in_page(*target, *script, std::move(pending));
    return;
  }
  finish_refusal(pending->request, "Command __shell/" + op + " not found");
}

void Bridge::run_in_page(View& target, const std::string& script, std::unique_ptr<Pending> pending) {
  webkit_web_view_call_async_javascript_function(
      target.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> p(static_cast<Pending*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value == nullptr) {
          finish_refusal(p->request, std::string("Command __shell/run: ") + (error ? error->message : "failed"));
          g_clear_error(&error);
          return;
        }
        char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        finish(p->request, 200, "OK", "application/json", bytes_of(text ? text : "null"), nullptr, true);
        g_free(text);
        g_object_unref(value);
      },
      pending.release());
}

bool Bridge::ask_page_to_close(View& v) {
  auto it = v.listening.find("close-requested");
  if (it == v.listening.end() || it->second <= 0) return false;
  // The page decides: its guard may keep the window, else it destroys it.
  deliver(v, "close-requested", "null");
  return true;
}

gboolean Bridge::on_delete(GtkWidget* window, GdkEvent*, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  View* v = b->find_window(GTK_WINDOW(window));
  if (v == nullptr) return FALSE;
  if (v->close_instead) {
    auto instead = v->close_instead;
    instead();
    return TRUE;
  }
  if (b->before_close && b->before_close(v->label)) return TRUE;
  return b->ask_page_to_close(*v) ? TRUE : FALSE;
}

void Bridge::request_close(std::string_view label) {
  View* v = find_label(label);
  if (v == nullptr) return;
  if (!ask_page_to_close(*v)) gtk_widget_destroy(GTK_WIDGET(v->window));
}

void Bridge::on_close(WebKitWebView* view, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  View* v = b->find_view(view);
  if (v == nullptr) return;
  // The same check as the page's __shell/destroy: our own page, in a window that may close itself.
  Caller caller;
  caller.label = v->label;
  const char* uri = webkit_web_view_get_uri(view);
  caller.view_uri = uri ? uri : "";
  if (caller.view_uri.starts_with(std::string(kAssetOrigin) + "/")) caller.origin = std::string(kAssetOrigin);
  if (auto refusal = refuse_shell_op(ShellOp::destroy, "window.close", caller)) {
    b->trace("refused window.close: " + *refusal);
    return;
  }
  if (v->close_instead) {
    auto instead = v->close_instead;
    instead();
    return;
  }
  // The main window closes as its frame's close button would have it.
  if (v->label == identity::kMainLabel && b->ask_page_to_close(*v)) {
    b->trace("close requested main");
    return;
  }
  gtk_widget_destroy(GTK_WIDGET(v->window));
}

}  // namespace sorvik::app
