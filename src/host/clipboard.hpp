// What the system clipboard holds as files, for pastes the web view delivers without them. No
// GTK here; the desktop shell reads the clipboard, the headless shell has none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace sorvik::host {

struct ClipboardFile {
  std::string name;
  std::string mime;
  std::vector<std::uint8_t> data;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Event-loop thread only. `done` gets a copied image as one PNG, the files of a copied file
  // list, or nothing; or the refusal text. It is called later, from the toolkit's answer.
  virtual void read_files(std::function<void(Result<std::vector<ClipboardFile>>)> done) = 0;
};

}  // namespace sorvik::host
