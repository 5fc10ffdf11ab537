// Copying a shot to the clipboard and saving it through the save dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"

typedef struct _GtkWindow GtkWindow;

namespace sorvik::shot {

// Puts the picture on the clipboard and hands it to the clipboard manager, so it stays after
// the program ends.
Result<void> copy_image_to_clipboard(std::span<const std::uint8_t> body);

// Asks for a file name (the dialog belongs to `parent`) and writes the PNG there. `done` gets true
// when a file was written, false when the user cancelled, or the refusal text. It is called from
// the dialog's answer, on the event-loop thread; no nested main loop runs meanwhile.
void save_png_dialog(GtkWindow* parent, std::vector<std::uint8_t> body, std::function<void(Result<bool>)> done);

// The name the dialog gave, with ".png" added when it has no extension, as the dialog's default
// extension does.
std::string with_default_extension(std::string path);

}  // namespace sorvik::shot
