/*
 * Answers commands read as JSON lines, one at a time: run reads a line, read_line checks it and
 * makes a call of it, and dispatch_command gets that call with a LineResponder. Output is printed
 * by work handed to post_to_main, which runs at once on the thread that built the shell and is
 * queued when it comes from another thread. pump_until runs the queue until the answer is out, and
 * finish drains it before the shell closes. lock_ guards queue_, busy_ and closed_ and is not held
 * while posted work runs.
 */
#include "headless.hpp"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "base/base64.hpp"
#include "commands/dispatch.hpp"
#include "host/desktop.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace sorvik::invoke {

// The constructing thread becomes the event-loop thread, so pump_until and finish have to be
// called on the thread that made the shell.
HeadlessShell::HeadlessShell(std::FILE* out) : out_(out), main_(std::this_thread::get_id()) {
  commands::register_states(states_, std::nullopt);
  // No desktop here: what would be opened is printed as {"launch": URI} instead.
  states_.get<host::Desktop>().open_uri = [this](const std::string& uri) {
    std::string line = "{\"launch\":";
    json::append_escaped(line, uri);
    line += '}';
    return post_to_main([this, line = std::move(line)] { print(line); });
  };
}

// After run this has nothing left to do, because finish stops at once when closed_ is set.
HeadlessShell::~HeadlessShell() { finish(); }

// `json` goes in as it is, so it must already be JSON text; an empty one becomes null.
// emit("main", "backup-progress", "[1,2]") prints
// {"event":"backup-progress","payload":[1,2],"window":"main"}.
bool HeadlessShell::emit(std::string_view label, std::string_view event, std::string json) {
  std::string line = "{\"event\":";
  json::append_escaped(line, event);
  line += ",\"payload\":";
  line += json.empty() ? "null" : json;
  line += ",\"window\":";
  json::append_escaped(line, label);
  line += '}';
  return post_to_main([this, line = std::move(line)] { print(line); });
}

void HeadlessShell::emit_all(std::string_view event, std::string json) {
  std::string line = "{\"event\":";
  json::append_escaped(line, event);
  line += ",\"payload\":";
  line += json.empty() ? "null" : json;
  line += '}';
  post_to_main([this, line = std::move(line)] { print(line); });
}

bool HeadlessShell::post_to_main(std::function<void()> work) {
  {
    std::lock_guard g(lock_);
    if (closed_) return false;
    if (std::this_thread::get_id() != main_) {
      queue_.push_back(std::move(work));
      wake_.notify_all();
      return true;
    }
  }
  // Runs outside the lock, since the work may itself post or spawn and lock_ is not recursive.
  work();
  return true;
}

void HeadlessShell::spawn_blocking(std::function<void()> work) {
  {
    std::lock_guard g(lock_);
    // Counted before the pool gets the work, so finish cannot see zero while the work still waits
    // for a thread.
    ++busy_;
  }
  pool_.spawn([this, work = std::move(work)] {
    // Counted off however the work ends; the pool reports what it throws.
    struct Done {
      HeadlessShell* shell;
      ~Done() {
        std::lock_guard g(shell->lock_);
        --shell->busy_;
        shell->wake_.notify_all();
      }
    } done{this};
    work();
  });
}

void HeadlessShell::print(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void HeadlessShell::pump_until(const std::function<bool()>& done) {
  // `done` is looked at only between pieces of work, and the wait ends only when something is
  // queued. Whatever makes it true must therefore run on this loop or be followed by a post.
  while (!done()) {
    std::function<void()> work;
    {
      std::unique_lock g(lock_);
      wake_.wait(g, [&] { return !queue_.empty(); });
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

void HeadlessShell::finish() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock g(lock_);
      if (closed_) break;
      wake_.wait(g, [&] { return !queue_.empty() || busy_ == 0; });
      // The queue is empty here only when no worker is busy. Closing under the same lock leaves no
      // gap in which another thread could queue work that nobody would run.
      if (queue_.empty()) {
        closed_ = true;
        break;
      }
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

namespace {

// Prints the call's answer on the event-loop thread and tells the reader that it came.
class LineResponder final : public host::Responder {
 public:
  LineResponder(HeadlessShell& shell, std::string name, std::shared_ptr<std::atomic<bool>> answered)
      : shell_(shell), name_(std::move(name)), answered_(std::move(answered)) {}
  ~LineResponder() override {
    // Gives run, which waits in pump_until, an answer even when a command drops its responder.
    if (!sent_) refuse("Command " + name_ + " ended without an answer");
  }
  void json(std::string text) override { send("{\"ok\":" + text + "}"); }
  void bytes(host::Bytes data) override {
    std::string line = "{\"ok_b64\":";
    json::append_escaped(line, base64_encode(data));
    send(line + "}");
  }
  void refuse(std::string message) override {
    std::string line = "{\"err\":";
    json::append_escaped(line, message);
    send(line + "}");
  }

 private:
  void send(std::string line) {
    // The first answer wins, and the flag keeps the destructor from refusing after it.
    if (sent_.exchange(true)) return;
    // The queued work may outlive this responder, so it captures the shell and its own share of
    // `answered` instead of `this`. The flag is set after the print, so the next line is not read
    // before this answer is out.
    shell_.post_to_main([&shell = shell_, answered = answered_, line = std::move(line)] {
      shell.print(line);
      answered->store(true);
    });
  }
  HeadlessShell& shell_;
  std::string name_;
  std::shared_ptr<std::atomic<bool>> answered_;
  std::atomic<bool> sent_{false};
};

struct Line {
  std::string cmd;
  host::Payload payload;
};

// {"cmd": NAME, "args": VALUE} or {"cmd": NAME, "bytes_b64": TEXT}; args default to {}.
std::optional<Line> read_line(std::string_view text, std::string& why) {
  auto parsed = json::parse(text);
  if (!parsed) {
    why = parsed.error();
    return std::nullopt;
  }
  const json::Value& v = *parsed;
  if (!v.is_object()) {
    why = "a line must be a JSON object";
    return std::nullopt;
  }
  for (const auto& [key, value] : v.as_object()) {
    if (key != "cmd" && key != "args" && key != "bytes_b64") {
      why = "unknown key " + key;
      return std::nullopt;
    }
  }
  const json::Value* cmd = v.find("cmd");
  if (cmd == nullptr || !cmd->is_string()) {
    why = "\"cmd\" must be a string";
    return std::nullopt;
  }
  const json::Value* args = v.find("args");
  const json::Value* b64 = v.find("bytes_b64");
  Line line{cmd->as_string(), json::Value(json::Object{})};
  if (args != nullptr && b64 != nullptr) {
    why = "\"args\" and \"bytes_b64\" exclude each other";
    return std::nullopt;
  }
  if (args != nullptr) line.payload = *args;
  if (b64 != nullptr) {
    auto bytes = b64->is_string() ? base64_decode(b64->as_string()) : std::nullopt;
    if (!bytes) {
      why = "\"bytes_b64\" must be Base64 text";
      return std::nullopt;
    }
    line.payload = std::move(*bytes);
  }
  return line;
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

int run(std::FILE* in, std::FILE* out, const Options& options) {
  HeadlessShell shell(out);
  char* buffer = nullptr;
  std::size_t capacity = 0;
  int status = 0;
  std::size_t number = 0;
  for (;;) {
    ssize_t n = getline(&buffer, &capacity, in);
    if (n < 0) break;
    // Blank lines count too, so the number in the message fits the input.
    ++number;
    std::string_view text(buffer, static_cast<std::size_t>(n));
    if (blank(text)) continue;
    std::string why;
    std::optional<Line> line;
    try {
      line = read_line(text, why);
    } catch (const std::bad_alloc&) {
      why = "out of memory";
    }
    if (!line) {
      std::fprintf(stderr, "sorvik-invoke: line %zu: %s\n", number, why.c_str());
      status = 2;
      break;
    }
    auto answered = std::make_shared<std::atomic<bool>>(false);
    host::Invocation call;
    call.name = line->cmd;
    call.payload = std::move(line->payload);
    call.window = options.window;
    call.responder = std::make_unique<LineResponder>(shell, line->cmd, answered);
    call.shell = &shell;
    // The shell's own answer to a name that no command has.
    if (!commands::dispatch_command(call) && call.responder)
      call.responder->refuse(commands::command_not_found(call.name));
    // Does nothing if the command took the responder. One left here without an answer is destroyed
    // now, and its destructor refuses.
    call.responder.reset();
    shell.pump_until([&] { return answered->load(); });
  }
  std::free(buffer);
  shell.finish();
  return status;
}

}  // namespace sorvik::invoke
