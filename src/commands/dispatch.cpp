#include "commands/dispatch.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/states.hpp"
#include "commands/args.hpp"
#include "commands/time_cells.hpp"
#include "records/choices.hpp"
#include "records/sounds.hpp"

namespace sorvik::commands {
namespace {

using json::Value;
using Body = void (*)(Args&, Answer&);

struct Command {
  std::string_view name;
  bool async;
  Body body;
};

constexpr std::string_view kNoDataAccess = "Нет доступа к данным";

app::StoreSlot& store_slot(const Args& args) {
  if (args.shell() == nullptr) {
    std::fputs("Sorvik: a command call came without its shell\n", stderr);
    std::abort();
  }
  return args.shell()->states().get<app::StoreSlot>();
}

// Bodies that belong to later work take their arguments, then answer kUnavailable.
constexpr std::array<Command, 31> kCommands{{
    {"storage", true,
     [](Args& a, Answer& out) {
       Window window = a.window();
       [[maybe_unused]] app::StoreSlot& slot = store_slot(a);
       [[maybe_unused]] auto request = a.required<Value>("request");
       if (window.label != "main") return out.refuse(std::string(kNoDataAccess));
       out.unavailable();
     }},
    {"calendars", true,
     [](Args& a, Answer& out) {
       Window window = a.window();
       [[maybe_unused]] app::StoreSlot& slot = store_slot(a);
       [[maybe_unused]] auto portable = a.required<bool>("portable");
       [[maybe_unused]] auto request = a.required<Value>("request");
       if (window.label != "main") return out.refuse(std::string(kNoDataAccess));
       out.unavailable();
     }},
    {"shot_copy", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] const app::Payload& body = a.body();
       out.unavailable();
     }},
    {"shot_save", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] const app::Payload& body = a.body();
       out.unavailable();
     }},
    {"focus_sync", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto phase = a.required<std::uint8_t>("phase");
       [[maybe_unused]] auto snapshot = a.required<Value>("snapshot");
       out.unavailable();
     }},
    {"quick_show", false, [](Args&, Answer& out) { out.unavailable(); }},
    {"quick_hide", false, [](Args&, Answer& out) { out.unavailable(); }},
    {"shot_start", true,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto mode = a.required<std::string>("mode");
       out.unavailable();
     }},
    {"shot_frame", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       out.unavailable();
     }},
    {"set_startup", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto mode = a.required<std::string>("mode");
       [[maybe_unused]] auto expected = a.required<std::string>("expected");
       out.unavailable();
     }},
    {"focus_sleep", false, [](Args&, Answer& out) { out.number(last_suspend_at.load()); }},
    {"watch_focus", false,
     [](Args& a, Answer& out) {
       Window window = a.window();
       auto deadline = a.required<std::uint64_t>("deadline");
       // Only the main window runs the focus timer; a deadline of 0 cancels the watch.
       if (window.label == "main") focus_deadline.store(deadline);
       out.null();
     }},
    {"shot_config", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto shortcut = a.required<std::string>("shortcut");
       out.unavailable();
     }},
    {"listen_sound", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto sounds = a.required<Sounds>("sounds");
       [[maybe_unused]] auto tone = a.required<Tone>("tone");
       out.unavailable();
     }},
    {"quick_config", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto shortcut = a.required<std::string>("shortcut");
       out.unavailable();
     }},
    {"shot_present", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto pin = a.optional<Quad>("pin");
       out.unavailable();
     }},
    {"shot_message", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto target = a.required<std::string>("target");
       [[maybe_unused]] auto payload = a.required<Value>("payload");
       out.unavailable();
     }},
    {"preview_send", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto sample = a.required<Value>("sample");
       [[maybe_unused]] auto tray = a.required<bool>("tray");
       out.unavailable();
     }},
    {"preview_open", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto action = a.required<Value>("action");
       out.unavailable();
     }},
    {"hide_to_tray", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       out.unavailable();
     }},
    {"focus_control", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto action = a.required<std::string>("action");
       out.unavailable();
     }},
    {"quick_message", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto payload = a.required<Value>("payload");
       out.unavailable();
     }},
    {"preview_ready", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       out.unavailable();
     }},
    {"open_note_link", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto url = a.required<std::string>("url");
       out.unavailable();
     }},
    {"startup_status", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       out.unavailable();
     }},
    {"care_available", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto inside = a.required<bool>("inside");
       out.unavailable();
     }},
    {"focus_snapshot", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       out.unavailable();
     }},
    {"focus_finished", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto banner = a.optional<Value>("banner");
       [[maybe_unused]] auto body = a.required<std::string>("body");
       [[maybe_unused]] auto sound = a.required<bool>("sound");
       [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
       out.unavailable();
     }},
    {"calendar_notice", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto banner = a.optional<Value>("banner");
       [[maybe_unused]] auto body = a.required<std::string>("body");
       [[maybe_unused]] auto sound = a.required<bool>("sound");
       [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
       [[maybe_unused]] auto tone = a.optional<Tone>("tone");
       out.unavailable();
     }},
    {"preview_visible", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto visible = a.required<bool>("visible");
       [[maybe_unused]] auto sound = a.optional<bool>("sound");
       [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
       [[maybe_unused]] auto kind = a.optional<std::string>("kind");
       [[maybe_unused]] auto tone = a.optional<Tone>("tone");
       [[maybe_unused]] auto fallback = a.optional<std::string>("fallback");
       out.unavailable();
     }},
    {"test_notification", false,
     [](Args& a, Answer& out) {
       [[maybe_unused]] auto window = a.window();
       [[maybe_unused]] auto sound = a.optional<bool>("sound");
       [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
       out.unavailable();
     }},
}};

constexpr std::array<std::string_view, 31> kNames = [] {
  std::array<std::string_view, 31> names{};
  for (std::size_t i = 0; i < kCommands.size(); ++i) names[i] = kCommands[i].name;
  return names;
}();

// Exact, case-sensitive; no name is shorter than 7 or longer than 17 bytes.
const Command* find(std::string_view name) {
  if (name.size() < 7 || name.size() > 17) return nullptr;
  for (const Command& c : kCommands)
    if (c.name.size() == name.size() && c.name == name) return &c;
  return nullptr;
}

void run(const app::Invocation& call, std::unique_ptr<app::Responder> responder, Body body) {
  Answer out(std::move(responder));
  Args args(call);
  try {
    body(args, out);
  } catch (const Refusal& r) {
    out.refuse(r.text);
  }
}

}  // namespace

bool dispatch_command(app::Invocation& call) {
  const Command* c = find(call.name);
  if (c == nullptr) return false;
  if (!c->async || call.shell == nullptr) {
    run(call, std::move(call.responder), c->body);
    return true;
  }
  // The task owns everything of the call it needs; the shell's copy keeps its name and window.
  auto task = std::make_shared<app::Invocation>();
  task->name = call.name;
  task->payload = std::move(call.payload);
  task->window = call.window;
  task->shell = call.shell;
  task->responder = std::move(call.responder);
  Body body = c->body;
  call.shell->spawn_blocking([task, body] { run(*task, std::move(task->responder), body); });
  return true;
}

std::string command_not_found(std::string_view name) {
  return std::string("Command ").append(name).append(" not found");
}

std::span<const std::string_view> command_names() { return kNames; }

bool is_async_command(std::string_view name) {
  const Command* c = find(name);
  return c != nullptr && c->async;
}

}  // namespace sorvik::commands
