// Files the pages hand out (object-URL exports) arrive as web downloads: each goes where the
// user picks in a save dialog, which proposes only the base name the page gave. Files a page's
// file field asks for come from an open dialog of ours, in Russian like the save dialog whatever
// the system's locale.
#include <string>
#include <vector>

#include "app/bridge/internal.hpp"

namespace sorvik::app {
namespace {

// The last part of the suggested name: a page cannot pick a folder through it.
std::string base_name(const char* suggested) {
  // A null suggestion becomes an empty string here and so ends at the fallback name below.
  std::string name = suggested ? suggested : "";
  // Both separators count, whatever the platform: in "a/b\c.txt" the last one is at index 3, four
  // characters go and "c.txt" is left.
  const auto cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  // A suggestion that ends in a separator, such as "out/", is empty by now; "." and ".." would
  // name a folder, not a file.
  if (name.empty() || name == "." || name == "..") name = "файл";
  return name;
}

// Carries one download from `on_decide_destination` to `answered`, which drops the reference and
// deletes the struct. The bridge is only borrowed.
struct Saving {
  Bridge* bridge;
  WebKitDownload* download;  // one reference held
};

// Ends one save dialog. Any response but accept, closing the dialog included, leaves `uri` empty,
// and that cancels the download.
void answered(GtkDialog* dialog, gint response, gpointer data) {
  auto* s = static_cast<Saving*>(data);
  std::string uri;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The chooser may give null even on accept, which then counts as a cancel. The text is copied
    // because the returned string has to be freed.
    if (char* u = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog))) {
      uri = u;
      g_free(u);
    }
  }
  // GTK leaves the dialog open after a response, so it is destroyed here, once its answer has been
  // read.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (uri.empty()) {
    s->bridge->trace("download cancelled");
    webkit_download_cancel(s->download);
  } else {
    s->bridge->trace("download to " + uri);
    // The dialog already asked before replacing a file.
    webkit_download_set_allow_overwrite(s->download, TRUE);
    webkit_download_set_destination(s->download, uri.c_str());
  }
  g_object_unref(s->download);
  delete s;
}

struct Choosing {
  Bridge* bridge;
  WebKitFileChooserRequest* request;  // one reference held
};

// Ends one open dialog and answers the page's request on either path, with the chosen files or
// with a cancel.
void chosen(GtkDialog* dialog, gint response, gpointer data) {
  auto* c = static_cast<Choosing*>(data);
  std::vector<std::string> files;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* list = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* at = list; at != nullptr; at = at->next) files.emplace_back(static_cast<char*>(at->data));
    g_slist_free_full(list, g_free);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (files.empty()) {
    c->bridge->trace("file chooser cancelled");
    webkit_file_chooser_request_cancel(c->request);
  } else {
    c->bridge->trace("file chooser chose " + std::to_string(files.size()));
    // WebKit takes a null-terminated array, so two files make three entries. The pointers belong
    // to `files`, which must stay unchanged until the call returns.
    std::vector<const char*> names;
    for (const auto& f : files) names.push_back(f.c_str());
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(c->request, names.data());
  }
  g_object_unref(c->request);
  delete c;
}

}  // namespace

// Only shows the dialog and returns; `chosen` answers the request later. TRUE tells WebKit the
// request is handled, so its own chooser does not open.
gboolean Bridge::on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  const bool many = webkit_file_chooser_request_get_select_multiple(request);
  b->trace(std::string("file chooser asks") + (many ? " many" : " one"));
  GtkWindow* parent = nullptr;
  if (View* v = b->find_view(view)) parent = v->window;
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(many ? "Открыть файлы" : "Открыть файл", parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                  "_Отмена", GTK_RESPONSE_CANCEL, "_Открыть", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, many);
  // `chosen` reads file names, which only local files have.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // The field's accept list as the dialog's one filter; "Все файлы" beside it.
  if (GtkFileFilter* accepted = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_filter_set_name(accepted, "Подходящие файлы");
    gtk_file_chooser_add_filter(chooser, accepted);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "Все файлы");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
    // The dialog starts on the accept list, but the user can switch filters, so a chosen file need
    // not match it.
    gtk_file_chooser_set_filter(chooser, accepted);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The request must outlive this handler, so a reference is held until `chosen` drops it.
  auto* choosing = new Choosing{b, WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request))};
  g_signal_connect(dialog, "response", G_CALLBACK(chosen), choosing);
  gtk_widget_show(dialog);
  return TRUE;
}

void Bridge::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(&Bridge::on_decide_destination), self);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer self) {
                     // WebKit emits "finished" after a failure or a cancel too, when there may be
                     // no destination to trace.
                     if (const char* to = webkit_download_get_destination(d))
                       static_cast<Bridge*>(self)->trace(std::string("download finished ") + to);
                   }),
                   self);
  // A cancel in the save dialog arrives here as well, as an error.
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer self) {
                     static_cast<Bridge*>(self)->trace(std::string("download failed ") + (error ? error->message : ""));
                   }),
                   self);
}

gboolean Bridge::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  const std::string name = base_name(suggested);
  b->trace("download asks " + name);
  GtkWindow* parent = nullptr;
  // A download may have no web view, or one without a known window; the dialog then opens without
  // a parent.
  if (WebKitWebView* view = webkit_download_get_web_view(download))
    if (View* v = b->find_view(view)) parent = v->window;
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Сохранить файл", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Отмена",
                                                  GTK_RESPONSE_CANCEL, "_Сохранить", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // The downloads folder is null when the user has none configured; the home folder stands in.
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  gtk_file_chooser_set_current_folder(chooser, folder ? folder : g_get_home_dir());
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The download waits for its destination until the dialog answers.
  auto* saving = new Saving{b, WEBKIT_DOWNLOAD(g_object_ref(download))};
  g_signal_connect(dialog, "response", G_CALLBACK(answered), saving);
  gtk_widget_show(dialog);
  return TRUE;
}

}  // namespace sorvik::app
