// The command channel: calls from the pages, their rights, their bodies and their answers.

#include "app/bridge/internal.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>

#include "app/assets.hpp"
#include "app/policy.hpp"
#include "commands/dispatch.hpp"
#include "json/writer.hpp"

namespace sorvik::app {

using namespace bridge_detail;

namespace {

// Bodies above this size are parsed on a worker thread, so a big save never stalls the windows.
constexpr std::size_t kParseOffMain = 256 * 1024;
// The largest body a page may send: a big workspace with 40 MiB of uploads (Base64 in JSON) fits
// with room to spare.
constexpr std::size_t kMaxBody = 128u * 1024u * 1024u;
constexpr std::size_t kBlock = 1024u * 1024u;

std::string too_large(std::string_view name) {
  return "Команда " + std::string(name) + ": запрос больше 128 МБ, он не принят";
}

// A parsed body, or the refusal of the call.
struct Parsed {
  std::optional<json::Value> value;
  std::string error;
};

// Answers one call; any thread may answer, the request is finished on the event-loop thread.
class BridgeResponder final : public host::Responder {
 public:
  BridgeResponder(WebKitURISchemeRequest* request, std::string name) : request_(request), name_(std::move(name)) {
    g_object_ref(request_);
  }
  ~BridgeResponder() override {
    if (!done_.load()) refuse("Command " + name_ + " ended without an answer");
  }
  void json(std::string text) override { send(200, "application/json", std::move(text)); }
  void bytes(host::Bytes data) override {
    send(200, "application/octet-stream", std::string(reinterpret_cast<const char*>(data.data()), data.size()));
  }
  void refuse(std::string message) override { send(400, "application/json", json_string(message)); }

 private:
  void send(guint status, const char* type, std::string body) {
    if (done_.exchange(true)) return;
    WebKitURISchemeRequest* request = request_;
    bool posted = app::post_to_main([request, status, type, body = std::move(body)] {
      finish(request, status, status == 200 ? "OK" : "Bad Request", type, bytes_of(body), nullptr, true);
      g_object_unref(request);
    });
    (void)posted;  // with the loop gone there is no page left to answer
  }
  WebKitURISchemeRequest* request_;
  std::string name_;
  std::atomic<bool> done_{false};
};

}  // namespace

void Bridge::on_ipc(WebKitURISchemeRequest* request, gpointer self) { static_cast<Bridge*>(self)->handle_ipc(request); }

void Bridge::handle_ipc(WebKitURISchemeRequest* request) {
  std::string_view path =
      webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  WebKitWebView* web_view = webkit_uri_scheme_request_get_web_view(request);

  Caller caller;
  if (View* v = web_view ? find_view(web_view) : nullptr) caller.label = v->label;
  if (web_view && webkit_web_view_get_uri(web_view)) caller.view_uri = webkit_web_view_get_uri(web_view);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (origin) caller.origin = origin;

  auto pending = std::make_unique<Pending>();
  pending->bridge = this;
  pending->request = request;
  g_object_ref(request);
  pending->view = web_view;
  pending->op = path.starts_with(kShellPrefix);
  pending->name =
      pending->op ? std::string(path.substr(kShellPrefix.size())) : percent_decode(path.substr(path.empty() ? 0 : 1));

  std::optional<std::string> refusal;
  if (pending->op) {
    std::string shown = "__shell/" + pending->name;
    static const std::map<std::string, ShellOp, std::less<>> ops = {
        {"listen", ShellOp::listen}, {"unlisten", ShellOp::unlisten}, {"destroy", ShellOp::destroy},
        {"drag", ShellOp::drag},     {"echo", ShellOp::listen},       {"emit", ShellOp::listen},
        {"open", ShellOp::listen},   {"run", ShellOp::listen}};
    auto it = ops.find(pending->name);
    bool test_op =
        pending->name == "echo" || pending->name == "emit" || pending->name == "open" || pending->name == "run";
    if (it == ops.end() || (test_op && !options_.automation)) {
      refusal = refuse_shell_op(ShellOp::listen, shown, caller);
      if (!refusal) refusal = "Command " + shown + " not found";
    } else {
      refusal = refuse_shell_op(it->second, shown, caller);
    }
  } else {
    refusal = refuse_command(pending->name, caller);
  }
  if (!refusal && (method == nullptr || std::strcmp(method, "POST") != 0))
    refusal = "Command " + pending->name + " must be sent with POST";
  if (refusal) {
    trace("refused " + pending->name + ": " + *refusal);
    finish_refusal(request, *refusal);
    return;
  }
  pending->label = *caller.label;
  const char* type = headers ? soup_message_headers_get_one(headers, "Content-Type") : nullptr;
  pending->binary = type != nullptr && std::string_view(type).starts_with("application/octet-stream");
  pending->body = webkit_uri_scheme_request_get_http_body(request);
  read_body(std::move(pending));
}

void Bridge::read_body(std::unique_ptr<Pending> pending) {
  if (pending->body == nullptr) {
    body_done(std::move(pending));
    return;
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(pending->request);
  goffset announced = headers ? soup_message_headers_get_content_length(headers) : 0;
  if (announced > static_cast<goffset>(kMaxBody)) {
    trace("refused " + pending->name + ": too large");
    finish_refusal(pending->request, too_large(pending->name));
    return;
  }
  read_more(std::move(pending));
}

// WebKit's body stream tells no length, so the body is read in blocks and joined into one buffer
// of its exact size at the end, each block let go as soon as it is copied: the body is held about
// once, never in a buffer that doubles as it grows.
void Bridge::read_more(std::unique_ptr<Pending> pending) {
  try {
    pending->blocks.emplace_back(kBlock);
  } catch (const std::bad_alloc&) {
    finish_refusal(pending->request, commands::out_of_memory(pending->name));
    return;
  }
  GInputStream* stream = pending->body;
  std::uint8_t* into = pending->blocks.back().data();  // taken before the pending call is let go
  g_input_stream_read_all_async(stream, into, kBlock, G_PRIORITY_DEFAULT, nullptr, &Bridge::on_body_chunk,
                                pending.release());
}

void Bridge::on_body_chunk(GObject* stream, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  gsize got = 0;
  if (!g_input_stream_read_all_finish(G_INPUT_STREAM(stream), result, &got, &error)) {
    std::string text = error ? error->message : "the request body could not be read";
    g_clear_error(&error);
    finish_refusal(pending->request, text);
    return;
  }
  pending->blocks.back().resize(got);
  pending->size += got;
  if (pending->size > kMaxBody) {
    pending->bridge->trace("refused " + pending->name + ": too large");
    finish_refusal(pending->request, too_large(pending->name));
    return;
  }
  // A block read short is the end of the body.
  if (got == kBlock) {
    pending->bridge->read_more(std::move(pending));
    return;
  }
  try {
    pending->data.reserve(pending->size);
    for (host::Bytes& block : pending->blocks) {
      pending->data.insert(pending->data.end(), block.begin(), block.end());
      host::Bytes().swap(block);
    }
    pending->blocks.clear();
  } catch (const std::bad_alloc&) {
    finish_refusal(pending->request, commands::out_of_memory(pending->name));
    return;
  }
  pending->bridge->body_done(std::move(pending));
}

void Bridge::body_done(std::unique_ptr<Pending> pending) {
  if (pending->binary) {
    // Handed on as it is: the buffer becomes the payload.
    host::Bytes bytes = std::move(pending->data);
    run_call(std::move(pending), host::Payload(std::move(bytes)));
    return;
  }
  // A parse that runs out of memory refuses the call like a body that does.
  // The parsed document keeps the body itself: it is moved in, not copied.
  auto parse = [](Pending& p) -> Parsed {
    std::string_view text(reinterpret_cast<const char*>(p.data.data()), p.data.size());
    Parsed out;
    try {
      if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        out.value = json::Value();
        return out;
      }
      auto parsed = json::parse(std::move(p.data), json::Order::sorted);
      if (parsed) out.value = std::move(parsed).value();
      else out.error = "Command " + p.name + " sent a body that is not JSON: " + parsed.error();
    } catch (const std::bad_alloc&) {
      out.value.reset();
      out.error = commands::out_of_memory(p.name);
    }
    return out;
  };
  auto go_on = [](std::unique_ptr<Pending> p, Parsed parsed) {
    if (!parsed.value) {
      finish_refusal(p->request, parsed.error);
      return;
    }
    Bridge* b = p->bridge;
    b->run_call(std::move(p), host::Payload(std::move(*parsed.value)));
  };
  if (pending->data.size() <= kParseOffMain) {
    auto parsed = parse(*pending);
    go_on(std::move(pending), std::move(parsed));
    return;
  }
  trace("parsing off the event loop " + pending->name);
  auto shared = std::make_shared<std::unique_ptr<Pending>>(std::move(pending));
  spawn_blocking([shared, parse, go_on] {
    auto parsed = std::make_shared<Parsed>(parse(**shared));
    host::Bytes().swap((*shared)->data);
    app::post_to_main([shared, parsed, go_on] { go_on(std::move(*shared), std::move(*parsed)); });
  });
}

void Bridge::run_call(std::unique_ptr<Pending> pending, host::Payload payload) {
  // The page may have gone away while the body was read or parsed.
  View* v = pending->view ? find_view(pending->view) : nullptr;
  if (v == nullptr || v->label != pending->label) {
    finish_refusal(pending->request, "Command " + pending->name + " not allowed on this page");
    return;
  }
  if (pending->op) {
    run_shell_op(std::move(pending), std::move(payload));
    return;
  }
  trace("dispatch " + pending->label + " " + pending->name);
  host::Invocation call;
  call.name = pending->name;
  call.payload = std::move(payload);
  call.window = pending->label;
  call.responder = std::make_unique<BridgeResponder>(pending->request, pending->name);
  call.shell = this;
  if (!dispatcher_(call) && call.responder) call.responder->refuse("Command " + call.name + " not found");
}

}  // namespace sorvik::app
