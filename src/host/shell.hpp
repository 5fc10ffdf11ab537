// What the desktop shell hands to the command dispatcher for each named call, and the services it
// offers the commands in return. No GTK here: the commands build and test without a display, and
// the headless runner implements the same interfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/clipboard.hpp"
#include "host/windows.hpp"
#include "json/json.hpp"

namespace sorvik::host {

class ManagedStates;

using Bytes = std::vector<std::uint8_t>;

// A call's body: the parsed JSON value (objects sorted by key, last repeat kept), or the raw
// bytes of a binary request.
using Payload = std::variant<json::Value, Bytes>;

// The one-shot answer of a call. Any thread may answer; the shell carries the answer back on its
// event-loop thread. Only the first answer counts. A responder dropped without an answer refuses
// the call, so a page never waits for ever.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void json(std::string text) = 0;       // success: this JSON text as it is
  virtual void bytes(Bytes data) = 0;            // success: a binary reply
  virtual void refuse(std::string message) = 0;  // failure: the message as one JSON string
};

// The services of the shell that command bodies use: events, the event-loop thread, the worker
// pool and the managed states.
class Shell {
 public:
  virtual ~Shell() = default;
  // Sends an event with a JSON payload to the window with this label, if it has one and its page
  // listens to the event. Callable from any thread; false once the event loop is gone.
  virtual bool emit(std::string_view label, std::string_view event, std::string json) = 0;
  // Sends an event to every window.
  virtual void emit_all(std::string_view event, std::string json) = 0;
  // Runs work on the event-loop thread (at once when called there); false when the loop is gone.
  virtual bool post_to_main(std::function<void()> work) = 0;
  // Runs blocking work on a worker thread.
  virtual void spawn_blocking(std::function<void()> work) = 0;
  virtual ManagedStates& states() = 0;
  // The desktop's windows and shortcuts; none in the headless shell.
  virtual Windows* windows() { return nullptr; }
  virtual HotKeyService* hot_keys() { return nullptr; }
  virtual Clipboard* clipboard() { return nullptr; }
};

// One named call from a page.
struct Invocation {
  std::string name;  // as sent, compared byte for byte
  Payload payload;
  // The label of the calling window ("main", "quick", "shot-3" ...), taken from the shell's own
  // map of web views, never from the payload; none when the calling web view is not a window's.
  std::optional<std::string> window;
  std::unique_ptr<Responder> responder;
  Shell* shell = nullptr;
};

// The dispatcher the shell calls for every call that passed the rights check. It returns false
// for a name it does not know, leaving `call.responder` in place; the shell then refuses with
// "Command <name> not found". Otherwise it takes the responder and answers exactly once.
using Dispatcher = std::function<bool(Invocation& call)>;

}  // namespace sorvik::host
