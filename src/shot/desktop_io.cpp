/*
 * Puts a picture on the clipboard or saves it as a PNG chosen in a dialog. Saving is asynchronous:
 * the function returns once the dialog is shown, and a heap-allocated job travels through the
 * response handlers as their user data until it is finished. The callback gets true for a written
 * file, false when the user backed out and an error otherwise. As GTK is used directly, this
 * belongs on the event-loop thread.
 */
#include "shot/desktop_io.hpp"

#include <gtk/gtk.h>

#include <ctime>
#include <memory>

#include "base/try.hpp"
#include "shot/image.hpp"

namespace sorvik::shot {
namespace {

struct SaveJob {
  std::vector<std::uint8_t> body;
  std::function<void(Result<bool>)> done;
};

// Takes ownership and deletes the job on return, so a caller must not touch it afterwards or
// finish it twice.
void finish(SaveJob* job, Result<bool> r) {
  std::unique_ptr<SaveJob> own(job);
  if (job->done) job->done(std::move(r));
}

Result<bool> write_png(const std::string& path, const std::vector<std::uint8_t>& body) {
  GError* err = nullptr;
  // Written aside and renamed, so an existing picture is never left half overwritten.
  if (!g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(body.data()), static_cast<gssize>(body.size()),
                           &err)) {
    std::string text = err != nullptr ? err->message : "Не удалось сохранить файл";
    g_clear_error(&err);
    return unexpected(text);
  }
  return true;
}

}  // namespace

std::string with_default_extension(std::string path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/shot" becomes "/a.b/shot.png".
  // "shot.jpg" is left alone and rejected later by the extension check.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".png";
  return path;
}

Result<void> copy_image_to_clipboard(std::span<const std::uint8_t> body) {
  SORVIK_TRY(img, clipboard_image(body));
  GtkClipboard* clip = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  if (clip == nullptr) return unexpected(std::string("Буфер обмена занят. Попробуйте ещё раз."));
  // The pixbuf does not copy the pixels, so they live on the heap and are deleted by its destroy
  // callback.
  auto* pixels = new ClipImage(std::move(*img));
  GdkPixbuf* pb = gdk_pixbuf_new_from_data(
      pixels->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, pixels->width, pixels->height, pixels->width * 4,
      [](guchar*, gpointer data) { delete static_cast<ClipImage*>(data); }, pixels);
  // No pixbuf means the callback will not run, so the pixels are deleted here.
  if (pb == nullptr) {
    delete pixels;
    return unexpected(std::string("Не хватает памяти для снимка"));
  }
  // The clipboard keeps its own reference, which is why ours is dropped right after.
  gtk_clipboard_set_image(clip, pb);
  g_object_unref(pb);
  // Asks a clipboard manager to take the picture over, so that it can outlast the program.
  gtk_clipboard_store(clip);
  return {};
}

void save_png_dialog(GtkWindow* parent, std::vector<std::uint8_t> body, std::function<void(Result<bool>)> done) {
  auto* job = new SaveJob{std::move(body), std::move(done)};
  // Checked before the dialog opens, so nobody picks a name for data that cannot be saved.
  if (auto r = check_png(job->body); !r) return finish(job, unexpected(r.error()));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Сохранить снимок", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Отмена",
                                                  GTK_RESPONSE_CANCEL, "_Сохранить", GTK_RESPONSE_ACCEPT, nullptr);
  if (dialog == nullptr) return finish(job, unexpected(std::string("Не удалось открыть окно сохранения.")));
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // Pictures first, else the home folder: never the folder the program happened to start in.
  const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  const char* folder = pictures != nullptr && g_file_test(pictures, G_FILE_TEST_IS_DIR) ? pictures : g_get_home_dir();
  if (folder != nullptr) gtk_file_chooser_set_current_folder(chooser, folder);
  gtk_file_chooser_set_current_name(chooser, default_png_name(local).c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Изображение PNG");
  gtk_file_filter_add_pattern(filter, "*.png");
  gtk_file_filter_add_pattern(filter, "*.PNG");
  gtk_file_chooser_add_filter(chooser, filter);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* job = static_cast<SaveJob*>(data);
        std::string path;
        if (response == GTK_RESPONSE_ACCEPT) {
          if (char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
            path = f;
            g_free(f);
          }
        }
        // The parent and the path are read before the dialog is destroyed, because both come from
        // it.
        GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(d));
        gtk_widget_destroy(GTK_WIDGET(d));
        // Cancelling or closing the dialog is not an error: the callback gets false.
        if (path.empty()) return finish(job, false);
        std::string final_path = with_default_extension(path);
        if (!has_png_extension(final_path)) return finish(job, unexpected(std::string("Выберите расширение .png.")));
        // The dialog asked about the name it returned; a name we completed is asked here.
        if (final_path != path && g_file_test(final_path.c_str(), G_FILE_TEST_EXISTS)) {
          gchar* base = g_path_get_basename(final_path.c_str());
          GtkWidget* ask = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                                  "Файл «%s» уже существует. Заменить его?", base);
          g_free(base);
          // The second dialog owns a copy of the path, since final_path ends with this handler;
          // g_free releases it together with the dialog.
          g_object_set_data_full(G_OBJECT(ask), "path", g_strdup(final_path.c_str()), g_free);
          g_signal_connect(ask, "response", G_CALLBACK(+[](GtkDialog* a, gint r, gpointer data) {
                             auto* job = static_cast<SaveJob*>(data);
                             // Copied before the dialog is destroyed, which frees the stored
                             // string.
                             std::string p = static_cast<const char*>(g_object_get_data(G_OBJECT(a), "path"));
                             gtk_widget_destroy(GTK_WIDGET(a));
                             if (r != GTK_RESPONSE_YES) return finish(job, false);
                             finish(job, write_png(p, job->body));
                           }),
                           job);
          gtk_widget_show(ask);
          // The job now belongs to the second dialog's handler, so it is not finished here.
          return;
        }
        finish(job, write_png(final_path, job->body));
      }),
      job);
  gtk_widget_show(dialog);
}

}  // namespace sorvik::shot
