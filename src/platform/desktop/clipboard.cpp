#include "platform/desktop/clipboard.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <memory>
#include <utility>

namespace sorvik::platform {
namespace {

using Done = std::function<void(Result<std::vector<PastedFile>>)>;

std::string too_big(std::string_view name) { return std::string(name) + " — файл больше 20 МБ."; }
constexpr std::string_view kBatch = "За один раз можно добавить до 64 файлов общим размером до 40 МБ.";
constexpr std::string_view kNoImage = "Не удалось прочитать изображение из буфера обмена.";

std::string mime_of(const std::string& path, const std::vector<std::uint8_t>& data) {
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(path.c_str(), data.data(), data.size(), &uncertain);
  gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  std::string out = mime ? mime : "application/octet-stream";
  g_free(mime);
  g_free(type);
  return out;
}

struct Request {
  Done done;
  bool image = false;  // the owner offers a picture too
};

void take_image(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
  std::unique_ptr<Request> r(static_cast<Request*>(data));
  if (pixbuf == nullptr) return r->done(std::vector<PastedFile>{});
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr))
    return r->done(unexpected(std::string(kNoImage)));
  PastedFile file{std::string(kPastedImageName), "image/png", {}};
  file.data.assign(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  if (file.data.size() > kPastedFileLimit) return r->done(unexpected(too_big(file.name)));
  std::vector<PastedFile> out;
  out.push_back(std::move(file));
  r->done(std::move(out));
}

void take_uris(GtkClipboard* clipboard, gchar** uris, gpointer data) {
  std::unique_ptr<Request> r(static_cast<Request*>(data));
  std::vector<std::string> list;
  for (gchar** u = uris; u != nullptr && *u != nullptr; ++u) list.emplace_back(*u);
  auto files = files_of_uris(list);
  // A list of web addresses beside a picture (a browser's copied image): the picture counts.
  if (files && files->empty() && r->image) return gtk_clipboard_request_image(clipboard, take_image, r.release());
  r->done(std::move(files));
}

void take_targets(GtkClipboard* clipboard, GdkAtom* targets, gint count, gpointer data) {
  std::unique_ptr<Request> r(static_cast<Request*>(data));
  if (targets == nullptr || count <= 0) return r->done(std::vector<PastedFile>{});
  r->image = gtk_targets_include_image(targets, count, FALSE);
  if (gtk_targets_include_uri(targets, count)) return gtk_clipboard_request_uris(clipboard, take_uris, r.release());
  if (r->image) return gtk_clipboard_request_image(clipboard, take_image, r.release());
  r->done(std::vector<PastedFile>{});
}

}  // namespace

Result<std::vector<PastedFile>> files_of_uris(const std::vector<std::string>& uris) {
  struct Found {
    std::string path, name;
  };
  std::vector<Found> found;
  std::uint64_t total = 0;
  for (const std::string& uri : uris) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (path == nullptr) continue;  // not a local file
    std::string p = path;
    g_free(path);
    struct stat st {};
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    gchar* base = g_path_get_basename(p.c_str());
    std::string name = base;
    g_free(base);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kPastedFileLimit) return unexpected(too_big(name));
    total += size;
    found.push_back({std::move(p), std::move(name)});
    // Nothing is read before the whole list is known to fit.
    if (found.size() > kPastedBatchFiles || total > kPastedBatchBytes) return unexpected(std::string(kBatch));
  }
  std::vector<PastedFile> out;
  for (Found& f : found) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(f.path.c_str(), &contents, &length, nullptr))
      return unexpected("Не удалось прочитать файл " + f.name + ".");
    PastedFile file{std::move(f.name), {}, {}};
    file.data.assign(reinterpret_cast<std::uint8_t*>(contents), reinterpret_cast<std::uint8_t*>(contents) + length);
    g_free(contents);
    // It may have grown since it was measured.
    if (file.data.size() > kPastedFileLimit) return unexpected(too_big(file.name));
    file.mime = mime_of(f.path, file.data);
    out.push_back(std::move(file));
  }
  return out;
}

void read_clipboard_files(Done done) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  auto* r = new Request{std::move(done)};
  gtk_clipboard_request_targets(clipboard, take_targets, r);
}

}  // namespace sorvik::platform
