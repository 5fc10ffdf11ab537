// The reminder preview window's commands.
#include <string>

#include "commands/bodies.hpp"
#include "records/json.hpp"
#include "records/sounds.hpp"
#include "records/writer.hpp"
#include "windows/api.hpp"

namespace sorvik::commands::bodies {

namespace {

void answer(Answer& out, const Result<void>& r) {
  if (r) out.null();
  else out.refuse(r.error());
}

}  // namespace

void preview_send(Args& a, Answer& out) {
  Window window = a.window();
  auto sample = a.required<json::Value>("sample");
  auto tray = a.required<bool>("tray");
  auto sent = windows::send_reminder_sample(*a.shell(), window.label, sample, tray);
  if (!sent) return out.refuse(sent.error());
  // The main window goes to the tray while the popup speaks for it; that command's answer is ours.
  if (tray) return hide_to_tray(a, out);
  out.null();
}

void preview_open(Args& a, Answer& out) {
  Window window = a.window();
  auto action = a.required<json::Value>("action");
  answer(out, windows::preview_open(*a.shell(), window.label, action));
}

void preview_ready(Args& a, Answer& out) {
  Window window = a.window();
  answer(out, windows::preview_ready(*a.shell(), window.label));
}

void preview_visible(Args& a, Answer& out) {
  Window window = a.window();
  auto visible = a.required<bool>("visible");
  [[maybe_unused]] auto sound = a.optional<bool>("sound");
  [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
  [[maybe_unused]] auto kind = a.optional<std::string>("kind");
  [[maybe_unused]] auto tone = a.optional<Tone>("tone");
  [[maybe_unused]] auto fallback = a.optional<std::string>("fallback");
  if (window.label != windows::kPreview) return out.refuse(std::string(windows::kPreviewOnly));
  if (!visible) return answer(out, windows::hide_popup(*a.shell(), window.label));
  auto shown = windows::show_popup(*a.shell());
  if (shown) return out.null();
  // The main window hears why no popup came.
  std::string text;
  json::append_escaped(text, shown.error());
  a.shell()->emit(windows::kMain, "reminder-error", std::move(text));
  out.refuse(shown.error());
}

}  // namespace sorvik::commands::bodies
