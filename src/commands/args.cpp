/*
 * Turns a call's payload into typed values and its outcome into a single answer. Argument failures
 * are thrown as Refusal with a text that names the key and the command, while a missing shell ends
 * the process. The answering methods end in json_text(), bytes() or refuse(), which first take the
 * responder out, so a second answer finds none and is dropped.
 */
#include "commands/args.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "base/try.hpp"
#include "json/messages.hpp"
#include "json/writer.hpp"

namespace sorvik::commands {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  std::string s = "invalid args `";
  s.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return s;
}

std::string missing_key(std::string_view command, std::string_view key) {
  return std::string("command ").append(command).append(" missing required key ").append(key);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return std::string("command ")
      .append(command)
      .append(" expected a value for key ")
      .append(key)
      .append(" but the IPC call used a bytes payload");
}

// Elements are read in order before a surplus is looked at: [1,2,3] fails with length 3 and
// [1,2,3,4,5] with length 5, but a wrong element among the first four is reported instead of
// either.
sorvik::Result<Quad> ArgReader<Quad>::read(const json::Value& v) {
  constexpr std::string_view expected = "an array of length 4";
  if (!v.is_array()) return sorvik::unexpected(json::invalid_type(json::found(v), expected));
  const json::Array& items = v.as_array();
  Quad out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i >= items.size()) return sorvik::unexpected(json::invalid_length(i, expected));
    SORVIK_TRY(e, json::read_value<std::int32_t>(items[i], json::Mode::value));
    out[i] = *e;
  }
  if (items.size() > out.size())
    return sorvik::unexpected(json::invalid_length(items.size(), "fewer elements in array"));
  return out;
}

host::ManagedStates& Args::states() const {
  if (call_.shell == nullptr) {
    std::fputs("Sorvik: a command call came without its shell\n", stderr);
    std::abort();
  }
  return call_.shell->states();
}

Window Args::window() const {
  if (!call_.window) throw Refusal{std::string(kNotAWindow)};
  return Window{*call_.window, call_.shell};
}

const json::Value* Args::find(std::string_view key) const {
  // Must come before std::get, which would throw bad_variant_access on bytes. optional() passes
  // here too, so a binary payload refuses even a key that may be absent.
  if (std::holds_alternative<host::Bytes>(call_.payload))
    throw Refusal{invalid_args(key, call_.name, bytes_payload(call_.name, key))};
  const json::Value& v = std::get<json::Value>(call_.payload);
  return v.is_object() ? v.find(key) : nullptr;
}

void Answer::number(std::uint64_t n) {
  // The largest 64-bit value has 20 digits, so to_chars cannot run out of room. It writes no
  // terminator, hence the range up to r.ptr.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  json_text(std::string(buf, r.ptr));
}

void Answer::text(std::string_view s) {
  std::string out;
  json::append_escaped(out, s);
  json_text(std::move(out));
}

void Answer::value(const json::Value& v) { json_text(json::to_text(v, json::Keys::sorted)); }

void Answer::json_text(std::string text) {
  if (auto r = take()) r->json(std::move(text));
}

void Answer::bytes(host::Bytes data) {
  if (auto r = take()) r->bytes(std::move(data));
}

void Answer::refuse(std::string message) {
  if (auto r = take()) r->refuse(std::move(message));
}

}  // namespace sorvik::commands
