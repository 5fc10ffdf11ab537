// Stands in for the desktop's services on the session bus under Xvfb, where there is no tray host
// and no notification daemon: it owns org.kde.StatusNotifierWatcher and
// org.freedesktop.Notifications, and answers tests through local.sorvik.FakeDesktop:
//   Items() -> as                 the registered tray items ("<bus name><object path>")
//   Notifications() -> s          every notice so far, as a JSON array
//   Menu(s item) -> s             the item's dbusmenu layout as JSON
//   Click(s item, i id)           a click on a menu entry
//   Activate(s item)              a click on the icon
//   InvokeAction(u id, s action)  the user picks an action of a notice
// Run as "sorvik-fake-desktop call METHOD [ARGS...]" it asks the running one and prints the answer
// as plain text (JSON, or one item a line).
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "json/writer.hpp"

namespace {

// Imitates a desktop's tray watcher and notification server on the session bus and lets tests look
// at and drive what applications sent to it. With "call" as first argument main runs a one-shot
// client; otherwise it exports three objects, takes their bus names and serves them from a main
// loop. One method_call handler serves the three interfaces: registrations and notices are
// appended to shared lists, which the control methods return as text. Menu, Click and the
// activations are forwarded to the application that owns the item. GDBus checks calls against
// these XML descriptions first, so the handler sees only declared methods with matching argument
// types.
const char* kWatcherXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)XML";

const char* kNotificationsXml = R"XML(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)XML";

const char* kControlXml = R"XML(<node>
  <interface name="local.sorvik.FakeDesktop">
    <method name="Items"><arg type="as" direction="out"/></method>
    <method name="Notifications"><arg type="s" direction="out"/></method>
    <method name="Menu"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
    <method name="Click"><arg type="s" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Activate"><arg type="s" direction="in"/></method>
    <method name="SecondaryActivate"><arg type="s" direction="in"/></method>
    <method name="InvokeAction"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)XML";

// One Notify call as it was received. method_call fills it by position, so a change in the order
// of the fields must be made there too.
struct Notice {
  guint id;
  std::string app, summary, body, icon;
  // Kept flat as sent, key and label in turn: "open", "Open" is one action, and "open" is the key
  // that InvokeAction expects.
  std::vector<std::string> actions;
  // Only recorded for the tests: no timer runs here, so a notice does not expire by itself.
  int timeout;
  // Set by CloseNotification; the entry stays in the list so that a test can still read it.
  bool closed = false;
  std::string hints = "{}";  // a JSON object: each hint's value in GVariant text form
};

// Set once in main and used by server and client alike. The handlers run on the main loop's
// thread, so this state needs no lock.
GDBusConnection* bus = nullptr;
std::vector<std::string> items;
std::vector<Notice> notices;
// Starts at 1 because 0 in a Notify call means that no earlier notice is replaced.
guint next_id = 1;

// Callers add no quotes of their own, so the result has to be a complete JSON string literal,
// quotes included.
std::string json_string(const std::string& s) {
  std::string out;
  sorvik::json::append_escaped(out, s);
  return out;
}

// Builds the array by hand in order of arrival; with no notices the result is "[]".
std::string notices_json() {
  std::string out = "[";
  for (std::size_t i = 0; i < notices.size(); ++i) {
    const Notice& n = notices[i];
    if (i) out += ",";
    out += "{\"id\":" + std::to_string(n.id) + ",\"app\":" + json_string(n.app) +
           ",\"summary\":" + json_string(n.summary) + ",\"body\":" + json_string(n.body) +
           ",\"icon\":" + json_string(n.icon) + ",\"timeout\":" + std::to_string(n.timeout) +
           ",\"closed\":" + (n.closed ? "true" : "false") + ",\"actions\":[";
    for (std::size_t j = 0; j < n.actions.size(); ++j) out += (j ? "," : "") + json_string(n.actions[j]);
    // The hints are already JSON text from hints_json; passing them through json_string would turn
    // the object into a string.
    out += "],\"hints\":" + n.hints + "}";
  }
  return out + "]";
}

// Hints can have any D-Bus type, so each value is printed as GVariant text and stored as a JSON
// string. A byte 1 under "urgency" gives {"urgency":"0x01"}, and a string value keeps the quotes
// of the GVariant form inside the JSON ones.
std::string hints_json(GVariant* hints) {
  std::string out = "{";
  GVariantIter it;
  g_variant_iter_init(&it, hints);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  bool first = true;
  // The key is borrowed from the dictionary, but the value is a new reference on each turn and
  // must be released in the loop.
  while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
    gchar* text = g_variant_print(value, FALSE);
    out += (first ? "" : ",") + json_string(key) + ":" + json_string(text);
    first = false;
    g_free(text);
    g_variant_unref(value);
  }
  return out + "}";
}

// "<bus name><object path>" into its two halves.
bool split_item(const std::string& item, std::string& name, std::string& path) {
  // A bus name cannot contain a slash, so the first one starts the path: ":1.7/StatusNotifierItem"
  // gives ":1.7" and "/StatusNotifierItem". A slash at position 0 would leave the bus name empty
  // and is refused.
  auto slash = item.find('/');
  if (slash == std::string::npos || slash == 0) return false;
  name = item.substr(0, slash);
  path = item.substr(slash);
  return true;
}

// Turns one dbusmenu node, (id, properties, children), into JSON and calls itself for each child.
// A property that is absent or of another type is left out rather than filled with a default, so a
// test sees what the application really sent.
std::string layout_json(GVariant* node) {
  gint32 id = 0;
  GVariant* props = nullptr;
  GVariant* children = nullptr;
  // The @ forms hand out new references to both containers, which are released at the end of the
  // function.
  g_variant_get(node, "(i@a{sv}@av)", &id, &props, &children);
  std::string out = "{\"id\":" + std::to_string(id);
  const char* keys[] = {"label", "type", "toggle-type", "children-display"};
  for (const char* key : keys) {
    const gchar* v = nullptr;
    if (g_variant_lookup(props, key, "&s", &v)) out += ",\"" + std::string(key) + "\":" + json_string(v);
  }
  gboolean flag = TRUE;
  if (g_variant_lookup(props, "enabled", "b", &flag)) out += std::string(",\"enabled\":") + (flag ? "true" : "false");
  if (g_variant_lookup(props, "visible", "b", &flag)) out += std::string(",\"visible\":") + (flag ? "true" : "false");
  gint32 state = 0;
  if (g_variant_lookup(props, "toggle-state", "i", &state)) out += ",\"toggle-state\":" + std::to_string(state);
  out += ",\"children\":[";
  gsize n = g_variant_n_children(children);
  for (gsize i = 0; i < n; ++i) {
    // The children are an array of variants, so each must be taken out of its box before it has
    // the node type that layout_json unpacks.
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    if (i) out += ",";
    out += layout_json(child);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  out += "]}";
  g_variant_unref(props);
  g_variant_unref(children);
  return out;
}

// Blocks the main loop until the application answers or 5000 ms pass; other requests wait
// meanwhile. A floating args is consumed by the call. The result belongs to the caller; on failure
// it is null and error is set. A null reply type accepts any answer.
GVariant* call(const std::string& name, const std::string& path, const char* iface, const char* method, GVariant* args,
               const GVariantType* reply, GError** error) {
  return g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), iface, method, args, reply,
                                     G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, error);
}

// Reads the item's Menu property, the object path where its dbusmenu lives. On failure the result
// is empty and error is set; the caller tests error, not the string.
std::string menu_path(const std::string& name, const std::string& path, GError** error) {
  GVariant* r = call(name, path, "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), G_VARIANT_TYPE("(v)"), error);
  if (!r) return {};
  GVariant* v = nullptr;
  g_variant_get(r, "(v)", &v);
  // Copied before the variant that holds the text is released.
  std::string menu = g_variant_get_string(v, nullptr);
  g_variant_unref(v);
  g_variant_unref(r);
  return menu;
}

// Every path must answer the invocation exactly once, since answering gives it up. The interface
// name tells the two imitated services from the control interface, which takes whatever is left.
void method_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar* iface, const gchar* method,
                 GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
  std::string m = method;
  if (g_str_equal(iface, "org.kde.StatusNotifierWatcher")) {
    const gchar* service = nullptr;
    // Both watcher methods take a single string, so it can be unpacked before they are told apart.
    g_variant_get(params, "(&s)", &service);
    if (m == "RegisterStatusNotifierItem") {
      // Applications register either an object path or a bus name. "/tray/1" from sender ":1.7"
      // becomes ":1.7/tray/1"; "org.example.App" becomes "org.example.App/StatusNotifierItem".
      // Both give the form that split_item takes apart.
      std::string item =
          service[0] == '/' ? std::string(sender) + service : std::string(service) + "/StatusNotifierItem";
      // Stored before the signal goes out, so a listener that reads the property in response finds
      // the item there.
      items.push_back(item);
      g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                    "StatusNotifierItemRegistered", g_variant_new("(s)", item.c_str()), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (g_str_equal(iface, "org.freedesktop.Notifications")) {
    if (m == "Notify") {
      const gchar *app, *icon, *summary, *body;
      guint replaces = 0;
      GVariantIter* actions = nullptr;
      GVariant* hints = nullptr;
      gint timeout = 0;
      // The & strings point into params and are copied into the Notice; the actions iterator and
      // the hints are owned here and must be released.
      g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      // A replacing notice keeps the given id and leaves the counter alone. Two new notices get 1
      // and 2; one that replaces 1 is again 1, and the next new one is 3. The replacement is
      // appended, so the earlier entry remains visible to tests.
      Notice n{replaces ? replaces : next_id++, app, summary, body, icon, {}, timeout};
      const gchar* a = nullptr;
      while (g_variant_iter_next(actions, "&s", &a)) n.actions.push_back(a);
      g_variant_iter_free(actions);
      n.hints = hints_json(hints);
      g_variant_unref(hints);
      // Saved because n is moved into the list before the reply is built.
      guint id = n.id;
      notices.push_back(std::move(n));
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (m == "CloseNotification") {
      guint id = 0;
      g_variant_get(params, "(u)", &id);
      // Several entries can share an id after a replacement, so the loop marks them all instead of
      // stopping at the first.
      for (auto& n : notices)
        if (n.id == id) n.closed = true;
      // Reason 3 is the one the notification specification gives to a notice closed by a
      // CloseNotification call.
      g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                    "NotificationClosed", g_variant_new("(uu)", id, 3u), nullptr);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (m == "GetCapabilities") {
      // The ^as format reads up to the null entry, so the terminator must stay last.
      const gchar* caps[] = {"actions", "body", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else {
      // Only GetServerInformation can arrive here, as the other declared methods are handled
      // above.
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(ssss)", "sorvik-fake-desktop", "sorvik", "1.0", "1.2"));
    }
    return;
  }
  // The control interface for tests.
  GError* error = nullptr;
  if (m == "Items") {
    GVariantBuilder b;
    // The explicit type lets an empty list be built too; without it an array with no elements
    // would have no known type.
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const auto& i : items) g_variant_builder_add(&b, "s", i.c_str());
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &b));
    return;
  }
  if (m == "Notifications") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", notices_json().c_str()));
    return;
  }
  if (m == "InvokeAction") {
    guint id = 0;
    const gchar* action = nullptr;
    g_variant_get(params, "(u&s)", &id, &action);
    // Sent as given, without a look at the stored notices; the application has to match the id and
    // the key itself.
    g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  "ActionInvoked", g_variant_new("(us)", id, action), nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  const gchar* item = nullptr;
  gint32 entry = 0;
  // The format must match the signature exactly: of the methods left, only Click carries an entry
  // id after the item.
  if (m == "Click") g_variant_get(params, "(&si)", &item, &entry);
  else g_variant_get(params, "(&s)", &item);
  std::string name, path;
  if (!split_item(item, name, path)) {
    g_dbus_method_invocation_return_dbus_error(invocation, "local.sorvik.FakeDesktop.NoItem", item);
    return;
  }
  if (m == "Activate" || m == "SecondaryActivate") {
    GVariant* r =
        call(name, path, "org.kde.StatusNotifierItem", m.c_str(), g_variant_new("(ii)", 0, 0), nullptr, &error);
    if (r) g_variant_unref(r);
  } else {
    std::string menu = menu_path(name, path, &error);
    if (!error && m == "Menu") {
      const gchar* every_property[] = {nullptr};  // an empty list asks for all
      // Parent 0 is the root of the menu and depth -1 asks for all levels below it.
      GVariant* r = call(name, menu, "com.canonical.dbusmenu", "GetLayout",
                         g_variant_new("(ii^as)", 0, -1, every_property), G_VARIANT_TYPE("(u(ia{sv}av))"), &error);
      if (r) {
        // Child 0 of the answer is the layout's revision; child 1 is the root node.
        GVariant* root = g_variant_get_child_value(r, 1);
        std::string json = layout_json(root);
        g_variant_unref(root);
        g_variant_unref(r);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", json.c_str()));
        return;
      }
    } else if (!error) {
      // Only Click reaches this branch. The variant is the event's data and the last argument its
      // timestamp; both are sent as 0.
      GVariant* r = call(name, menu, "com.canonical.dbusmenu", "Event",
                         g_variant_new("(isvu)", entry, "clicked", g_variant_new_int32(0), 0u), nullptr, &error);
      if (r) g_variant_unref(r);
    }
  }
  // Collects a failure from any of the forwarded calls above. The reply copies the error, so it is
  // still freed here.
  if (error) {
    g_dbus_method_invocation_return_gerror(invocation, error);
    g_error_free(error);
    return;
  }
  // Success of Click, Activate and SecondaryActivate, which have no output.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Only the watcher declares properties, so the name alone is enough to choose. The returned
// variant is handed over to GDBus.
GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                       gpointer) {
  if (g_str_equal(property, "RegisteredStatusNotifierItems")) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const auto& i : items) g_variant_builder_add(&b, "s", i.c_str());
    return g_variant_builder_end(&b);
  }
  // Applications that ask whether a tray host exists are told yes, though no icon is drawn.
  if (g_str_equal(property, "IsStatusNotifierHostRegistered")) return g_variant_new_boolean(TRUE);
  return g_variant_new_int32(0);
}

// The setter is null because every declared property is read-only.
const GDBusInterfaceVTable kVtable = {method_call, get_property, nullptr, {}};

void export_object(const char* xml, const char* path) {
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
  // Each XML text describes exactly one interface, hence index 0. The registration keeps its own
  // reference to it, so the node can be released afterwards.
  g_dbus_connection_register_object(bus, path, info->interfaces[0], &kVtable, nullptr, nullptr, nullptr);
  g_dbus_node_info_unref(info);
}

}  // namespace

// Relies on main having checked that argv[2] exists. Returns 0 on success, 1 when the call fails
// and 2 when an argument is missing. Other method names go out without arguments, and an unknown
// one comes back as a D-Bus error.
int client(int argc, char** argv) {
  std::string method = argv[2];
  GVariant* args = nullptr;
  if (method == "Menu" || method == "Activate" || method == "SecondaryActivate") {
    if (argc < 4) return 2;
    args = g_variant_new("(s)", argv[3]);
  } else if (method == "Click") {
    if (argc < 5) return 2;
    args = g_variant_new("(si)", argv[3], std::atoi(argv[4]));
  } else if (method == "InvokeAction") {
    if (argc < 5) return 2;
    args = g_variant_new("(us)", static_cast<guint32>(std::strtoul(argv[3], nullptr, 10)), argv[4]);
  }
  GError* error = nullptr;
  GVariant* r =
      g_dbus_connection_call_sync(bus, "local.sorvik.FakeDesktop", "/", "local.sorvik.FakeDesktop", method.c_str(),
                                  args, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (!r) {
    std::fprintf(stderr, "sorvik-fake-desktop: %s\n", error->message);
    return 1;
  }
  // The type of the answer chooses the output: text, one line per item, or nothing for an empty
  // reply.
  if (g_variant_is_of_type(r, G_VARIANT_TYPE("(s)"))) {
    const gchar* text = nullptr;
    g_variant_get(r, "(&s)", &text);
    std::printf("%s\n", text);
  } else if (g_variant_is_of_type(r, G_VARIANT_TYPE("(as)"))) {
    GVariantIter* it = nullptr;
    const gchar* text = nullptr;
    g_variant_get(r, "(as)", &it);
    while (g_variant_iter_next(it, "&s", &text)) std::printf("%s\n", text);
    g_variant_iter_free(it);
  }
  // Released last, since the printed strings are borrowed from it.
  g_variant_unref(r);
  return 0;
}

int main(int argc, char** argv) {
  GError* error = nullptr;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "sorvik-fake-desktop: %s\n", error->message);
    return 1;
  }
  // Decided before anything is exported or owned, so a client never competes with the running
  // server for its names.
  if (argc >= 3 && std::string(argv[1]) == "call") return client(argc, argv);
  // The objects are exported before any name is requested, so a caller that sees a name appear
  // finds its object in place.
  export_object(kWatcherXml, "/StatusNotifierWatcher");
  export_object(kNotificationsXml, "/org/freedesktop/Notifications");
  export_object(kControlXml, "/");
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The control name is taken last: once it is there, the services are ready.
  for (const char* name :
       {"org.kde.StatusNotifierWatcher", "org.freedesktop.Notifications", "local.sorvik.FakeDesktop"})
    g_bus_own_name_on_connection(
        bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
        +[](GDBusConnection*, const gchar* n, gpointer l) {
          // Also runs when a name cannot be taken at all, for instance because another instance
          // holds it.
          std::fprintf(stderr, "sorvik-fake-desktop: lost %s\n", n);
          g_main_loop_quit(static_cast<GMainLoop*>(l));
        },
        loop, nullptr);
  g_main_loop_run(loop);
  // The loop ends only through a lost name, so reaching this point is a failure.
  return 1;
}
