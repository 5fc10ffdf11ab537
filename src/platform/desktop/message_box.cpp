/*
 * Writes an error to standard error, then shows it in a modal GTK dialog and waits for the answer.
 */
#include "platform/desktop/message_box.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace sorvik::platform {

void show_error_box(std::string_view title, std::string_view text) {
  std::string line = std::string(title) + ": " + std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  if (!gtk_init_check(nullptr, nullptr)) return;
  std::string body(text);
  // Passed through "%s", so a percent sign in the text is not read as a format.
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", body.c_str());
  std::string t(title);
  gtk_window_set_title(GTK_WINDOW(box), t.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  // The events handled after this let the window leave the screen before the caller goes on.
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace sorvik::platform
