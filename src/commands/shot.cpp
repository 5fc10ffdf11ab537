// The screenshot commands.
#include <string>
#include <utility>
#include <variant>

#include "commands/bodies.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "shot/api.hpp"

namespace sorvik::commands::bodies {
namespace {

constexpr std::string_view kNoAccess = "Нет доступа";

// The two commands that take a picture as their body: a shot window's, and binary.
const host::Bytes* picture(Args& a, Answer& out, const Window& window) {
  // The window is judged before the body. Either refusal already answers `out`, so a caller that
  // gets null must return without answering again.
  if (!shot::is_shot_window(window.label)) {
    out.refuse(std::string(kNoAccess));
    return nullptr;
  }
  // get_if gives null when the body holds something other than bytes. Otherwise the pointer leads
  // into the body itself, without a copy of the picture.
  const auto* bytes = std::get_if<host::Bytes>(&a.body());
  if (bytes == nullptr) out.refuse("Ожидалось изображение");
  return bytes;
}

}  // namespace

void shot_copy(Args& a, Answer& out) {
  auto window = a.window();
  const host::Bytes* body = picture(a, out, window);
  if (body == nullptr) return;
  out.done(shot::copy(*a.shell(), window.label, *body));
}

void shot_save(Args& a, Answer& out) {
  auto window = a.window();
  const host::Bytes* body = picture(a, out, window);
  if (body == nullptr) return;
  // The dialog answers later, from its own response.
  std::shared_ptr<host::Responder> later(out.defer());
  // The callback shares ownership of the responder, so that it is still there when the dialog
  // answers after this function has returned. An error refuses, while a plain false is a
  // successful answer of `false`.
  shot::save(*a.shell(), window.label, *body, [later](Result<bool> r) {
    if (!r) return later->refuse(r.error());
    later->json(*r ? "true" : "false");
  });
}

void shot_start(Args& a, Answer& out) {
  auto window = a.window();
  auto mode = a.required<std::string>("mode");
  out.done(shot::start(*a.shell(), window.label, mode));
}

void shot_frame(Args& a, Answer& out) {
  auto window = a.window();
  auto frame = shot::frame(*a.shell(), window.label);
  if (!frame) return out.refuse(frame.error());
  // The picture is moved into the answer as raw bytes, which spares a copy and a JSON form.
  out.bytes(std::move(*frame));
}

void shot_config(Args& a, Answer& out) {
  auto window = a.window();
  auto shortcut = a.required<std::string>("shortcut");
  out.done(shot::configure_shortcut(*a.shell(), window.label, shortcut));
}

void shot_present(Args& a, Answer& out) {
  auto window = a.window();
  auto pin = a.optional<Quad>("pin");
  out.done(shot::present(*a.shell(), window.label, pin));
}

void shot_message(Args& a, Answer& out) {
  auto window = a.window();
  auto target = a.required<std::string>("target");
  auto payload = a.required<json::Value>("payload");
  // Sorted keys make the text depend on the payload's content and not on the order its keys came
  // in.
  out.done(shot::message(*a.shell(), window.label, target, json::to_text(payload, json::Keys::sorted)));
}

}  // namespace sorvik::commands::bodies
