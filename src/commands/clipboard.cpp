// Files pasted from the system clipboard, for pastes the web view delivers without them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "commands/bodies.hpp"
#include "json/writer.hpp"

namespace sorvik::commands::bodies {
namespace {

std::string files_json(const std::vector<host::ClipboardFile>& files) {
  json::Writer w(json::Keys::sorted);
  w.begin_array();
  for (const host::ClipboardFile& f : files) {
    w.begin_object();
    w.key("data");
    w.string(base64_encode(f.data));
    w.key("mime");
    w.string(f.mime);
    w.key("name");
    w.string(f.name);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

}  // namespace

void clipboard_files(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  host::Clipboard* clipboard = a.shell() != nullptr ? a.shell()->clipboard() : nullptr;
  if (clipboard == nullptr) return out.refuse("Буфер обмена недоступен");
  // The clipboard's owner answers later, through the toolkit.
  std::shared_ptr<host::Responder> later(out.defer());
  clipboard->read_files([later](Result<std::vector<host::ClipboardFile>> files) {
    if (!files) return later->refuse(files.error());
    later->json(files_json(*files));
  });
}

}  // namespace sorvik::commands::bodies
