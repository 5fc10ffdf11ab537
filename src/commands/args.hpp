// Taking a call's arguments out of its payload, and answering it. Every command declares its
// arguments in a fixed order and takes them in that order; the first that fails refuses the
// call and nothing after it is looked at.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/shell.hpp"
#include "host/states.hpp"
#include "json/json.hpp"
#include "json/record.hpp"

namespace sorvik::commands {

inline constexpr std::string_view kUnavailable = "Команда пока недоступна";
inline constexpr std::string_view kNotAWindow = "current webview is not a WebviewWindow";

// The refusal of an argument; thrown by `Args`, turned into the call's answer by the handler.
struct Refusal {
  std::string text;
};

// The calling window, as the shell knows it.
struct Window {
  std::string label;
  host::Shell* shell = nullptr;
};

// Four signed 32-bit integers, exactly four ([x, y, w, h]).
using Quad = std::array<std::int32_t, 4>;

// How one argument value is read: the record layer's reader on a plain value tree.
template <class T>
struct ArgReader {
  static sorvik::Result<T> read(const json::Value& v) { return json::read_value<T>(v, json::Mode::value); }
};

template <>
struct ArgReader<Quad> {
  static sorvik::Result<Quad> read(const json::Value& v);
};

// "invalid args `key` for command `name`: reason"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
std::string missing_key(std::string_view command, std::string_view key);
std::string bytes_payload(std::string_view command, std::string_view key);

class Args {
 public:
  Args(const host::Invocation& call) : call_(call) {}

  const std::string& command() const { return call_.name; }
  host::Shell* shell() const { return call_.shell; }
  // The shell's managed states; a call that came without its shell stops the process.
  host::ManagedStates& states() const;

  // The calling window; a web view that is no window's refuses the call.
  Window window() const;

  // The payload as it came: for the commands that take the binary body themselves.
  const host::Payload& body() const { return call_.payload; }

  // A key that must be present and hold a value of T.
  template <class T>
  T required(std::string_view key) const {
    const json::Value* v = find(key);
    if (v == nullptr) throw Refusal{invalid_args(key, call_.name, missing_key(call_.name, key))};
    return read<T>(key, *v);
  }

  // A key that may be absent or null (none); any other value must be a T.
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const json::Value* v = find(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return read<T>(key, *v);
  }

 private:
  // The key's value; none when absent or when the payload is no object. A bytes payload holds no
  // keys at all and refuses the call.
  const json::Value* find(std::string_view key) const;

  template <class T>
  T read(std::string_view key, const json::Value& v) const {
    sorvik::Result<T> r = ArgReader<T>::read(v);
    if (!r) throw Refusal{invalid_args(key, call_.name, r.error())};
    return std::move(r).value();
  }

  const host::Invocation& call_;
};

// The one answer of a call, in the forms of the command table.
class Answer {
 public:
  explicit Answer(std::unique_ptr<host::Responder> responder) : responder_(std::move(responder)) {}

  void null() { json_text("null"); }
  void flag(bool b) { json_text(b ? "true" : "false"); }
  void number(std::uint64_t n);
  void text(std::string_view s);
  void value(const json::Value& v);  // written with sorted keys
  void json_text(std::string text);  // already formed JSON
  void bytes(host::Bytes data);
  void refuse(std::string message);
  void unavailable() { refuse(std::string(kUnavailable)); }
  // Null on success, else the refusal.
  void done(const Result<void>& r) {
    if (r) null();
    else refuse(r.error());
  }

  bool answered() const { return responder_ == nullptr; }
  // For an answer that comes later (a dialog's): the caller answers through it once.
  std::unique_ptr<host::Responder> defer() { return take(); }

 private:
  std::unique_ptr<host::Responder> take() { return std::move(responder_); }
  std::unique_ptr<host::Responder> responder_;
};

}  // namespace sorvik::commands
