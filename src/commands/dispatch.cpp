#include "commands/dispatch.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "commands/args.hpp"
#include "commands/table.hpp"

namespace sorvik::commands {
namespace {

// Runs a body and turns whatever it throws into the call's refusal, so that no body can end the
// process. The refusal type carries its own text; anything else gets a plain one.
void run(const host::Invocation& call, std::unique_ptr<host::Responder> responder, Body body) {
  Answer out(std::move(responder));
  try {
    Args args(call);
    body(args, out);
  } catch (const Refusal& r) {
    out.refuse(r.text);
  } catch (const std::bad_alloc&) {
    out.refuse(out_of_memory(call.name));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Sorvik: command %s failed: %s\n", call.name.c_str(), e.what());
    out.refuse(command_failed(call.name));
  } catch (...) {
    std::fprintf(stderr, "Sorvik: command %s failed\n", call.name.c_str());
    out.refuse(command_failed(call.name));
  }
}

}  // namespace

std::string out_of_memory(std::string_view name) { return std::string("Не хватило памяти для команды ").append(name); }

std::string command_failed(std::string_view name) {
  return std::string("Команда ").append(name).append(" завершилась с ошибкой");
}

bool dispatch_command(host::Invocation& call) {
  const Command* c = find_command(call.name);
  if (c == nullptr) return false;
  dispatch_row(call, *c);
  return true;
}

void dispatch_row(host::Invocation& call, const Command& row) {
  const Command* c = &row;
  if (!c->async || call.shell == nullptr) {
    run(call, std::move(call.responder), c->body);
    return;
  }
  try {
    // The task owns everything of the call it needs; the shell's copy keeps its name and window.
    auto task = std::make_shared<host::Invocation>();
    task->name = call.name;
    task->window = call.window;
    task->shell = call.shell;
    task->payload = std::move(call.payload);
    task->responder = std::move(call.responder);
    Body body = c->body;
    call.shell->spawn_blocking([task, body] { run(*task, std::move(task->responder), body); });
  } catch (const std::bad_alloc&) {
    // The responder is wherever it was when the allocation failed: the call's, or the dropped
    // task's, whose end refuses the call.
    if (call.responder) call.responder->refuse(out_of_memory(call.name));
  }
}

std::string command_not_found(std::string_view name) {
  return std::string("Command ").append(name).append(" not found");
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const Command& c : commands()) names.push_back(c.name);
  return names;
}

bool is_async_command(std::string_view name) {
  const Command* c = find_command(name);
  return c != nullptr && c->async;
}

}  // namespace sorvik::commands
