#include "app/startup.hpp"

#include <gtk/gtk.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/assets.hpp"
#include "app/bridge/bridge.hpp"
#include "app/config.hpp"
#include "app/main_loop.hpp"
#include "app/main_window_hook.hpp"
#include "app/page_extension.hpp"
#include "app/window_icon.hpp"
#include "commands/states.hpp"
#include "commands/storage_dispatch.hpp"
#include "helper_windows/api.hpp"
#include "host/states.hpp"
#include "platform/core/instance_key.hpp"
#include "platform/core/program.hpp"
#include "platform/core/single_instance.hpp"
#include "platform/desktop/message_box.hpp"
#include "shot/api.hpp"
#include "sorvik/identity.hpp"
#include "storage/folder.hpp"
#include "storage/slot.hpp"

namespace sorvik::app {

namespace fs = std::filesystem;

namespace {

int fail(std::string_view text) {
  platform::show_error_box("Sorvik", "Не удалось запустить Sorvik.\n" + std::string(text));
  return 1;
}

struct ContextJob {
  const AssetTable* assets = nullptr;
  std::optional<Result<AppContext>> result;
};

// The context is built on a thread of its own with an 8 MiB stack; its failures end the process
// with code 101.
AppContext build_context_on_big_stack(const AssetTable& assets) {
  ContextJob job;
  job.assets = &assets;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u * 1024u * 1024u);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      +[](void* p) -> void* {
        auto* j = static_cast<ContextJob*>(p);
        j->result = build_context(*j->assets);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::string why = job.result ? job.result->error() : "no result";
    std::fprintf(stderr, "Sorvik: the application context failed during creation: %s\n", why.c_str());
    std::exit(101);
  }
  return std::move(**job.result);
}

void set_default_icon() {
  const WindowIcon icon = window_icon();
  GBytes* pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* picture =
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  g_bytes_unref(pixels);
  gtk_window_set_default_icon(picture);
  g_object_unref(picture);
}

}  // namespace

int start_app(int argc, char** argv, host::Dispatcher dispatcher) {
  std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  const bool tray = tray_flag(args);
  BridgeOptions options;
#ifdef SORVIK_AUTOMATION
  auto has = [&](std::string_view flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
  options.automation = has("--automation");
  options.exit_after_load = has("--exit-after-load");
  if (const char* t = std::getenv("SORVIK_TRACE"); t != nullptr && (options.automation || options.exit_after_load))
    options.trace_path = t;
#endif
  gdk_set_allowed_backends("x11");

  auto key = platform::instance_key();
  if (!key) return fail(key.error());
  auto runtime = platform::runtime_folder();
  if (!runtime) return fail(runtime.error());
  const auto places = platform::instance_places(*runtime, *key);
  auto claim = platform::claim_single_instance(places, *key, tray);
  if (std::holds_alternative<platform::HandedOver>(claim)) return 0;
  if (auto* error = std::get_if<platform::ClaimError>(&claim)) return fail(error->text);
  // Held until the process ends, so a later start sees this copy running.
  platform::UniqueFd instance_lock = std::move(std::get<platform::FirstCopy>(claim).lock);
  // The wake listener starts before any window, so that its failure never shows over an open
  // window. A wake is served by the event loop, which runs once the windows exist.
  Bridge* showing = nullptr;
  auto listener = platform::WakeListener::start(places, *key, [&showing] {
    if (showing == nullptr) return;
    showing->trace("wake");
    showing->present(identity::kMainLabel);
  });
  if (!listener) return fail(listener.error());

  auto program = platform::program_path();
  if (!program) return fail(program.error());
  auto folder = platform::program_folder(*program, "Не найдена папка программы");
  if (!folder) return fail(folder.error());
  auto portable = storage::prepare_portable_folders(*folder);
  if (!portable) return fail(portable.error());
  std::optional<fs::path> data_folder;
  if (*portable) {
    data_folder = (*portable)->webview;
    const std::string temp = (*portable)->temp.string();
    setenv("TEMP", temp.c_str(), 1);
    setenv("TMP", temp.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);  // what Linux programs and libraries actually read
  }

  AppContext context = build_context_on_big_stack(embedded_assets());
  apply_start_flags(context, tray, portable->has_value());

  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("cannot open display: ") + (display ? display : ""));
  }

  host::ManagedStates states;
  commands::register_states(states, data_folder);
  // The store is opened and read while the web view starts, so the page's first storage
  // requests find their answers ready. Joined before the states go.
  std::jthread preload(
      [&states] { commands::preload_storage(states.get<storage::StoreSlot>(), commands::system_storage_services()); });

  set_default_icon();
  Bridge bridge(context, std::move(dispatcher), states, options);
  bridge.create_context(data_folder, page_extension_folder(*folder));
  for (const auto& w : context.windows)
    if (w.create) bridge.create_window(w);
  // Switched once the main page has started loading, so that reading the theme overlaps the start
  // of its page process; nothing is drawn before the loop runs.
  if (!context.windows.empty() && context.windows.front().dark_frame)
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  // The setup step. In portable mode it builds the configured windows; the web context made above
  // already keeps their data in the portable folder.
  if (data_folder)
    for (const auto& w : context.windows) bridge.create_window(w);
  // The tray, the main window's handling and the tick thread.
  auto hook = MainWindowHook::install(bridge, tray);
  if (!hook) return fail(hook.error());
  // The helper windows, hidden until used. The popup and the focus window are optional; the quick
  // input window is not.
  for (auto make : {&windows::create_preview_window, &windows::create_focus_mini_window})
    if (auto made = make(bridge); !made) std::fprintf(stderr, "Sorvik: %s\n", made.error().c_str());
  // The screenshot studio belongs to the main window: its shortcut, its spare shot windows.
  if (auto attached = shot::attach(bridge); !attached) return fail(attached.error());
  if (auto quick = windows::create_quick_window(bridge); !quick) return fail(quick.error());

  // From here on the main window answers a second start.
  showing = &bridge;
  gtk_main();
  close_main_loop();
  showing = nullptr;
  return 0;
}

}  // namespace sorvik::app
