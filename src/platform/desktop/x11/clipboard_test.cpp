/*
 * Checks read_clipboard_files against a real GTK clipboard on a private X display. A test puts a
 * picture, a file list, text or nothing on the clipboard, then calls paste(), which runs the main
 * loop until the callback delivers a result. Owner and reader are the same process, so that loop
 * also serves the clipboard's own data requests. toolkit() has to succeed before other GTK calls,
 * and Folder supplies real files whose URIs go through copy_uris.
 */
#include <gtest/gtest.h>

#include "platform/desktop/clipboard.hpp"
#include "platform/desktop/testing/private_x.hpp"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::platform {
namespace {

namespace fs = std::filesystem;

bool toolkit() {
  // A function-local static runs the setup once and keeps its answer for later tests. The display
  // check comes first, so GTK is not started when the private server gave no display name.
  static bool ready = !testing::shared_private_x().display().empty() && gtk_init_check(nullptr, nullptr);
  return ready;
}

// Reads the clipboard as a paste does, turning the main loop until the answer comes.
Result<std::vector<PastedFile>> paste() {
  // Empty means that the callback has not run yet; a delivered failure also fills it, so an error
  // ends the wait as well.
  std::optional<Result<std::vector<PastedFile>>> got;
  read_clipboard_files([&](Result<std::vector<PastedFile>> r) { got = std::move(r); });
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!got && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  // A missing answer becomes an ordinary error, so the caller's ASSERT_TRUE(files) prints it and
  // *got is not read while empty.
  if (!got) return unexpected(std::string("no answer"));
  return std::move(*got);
}

struct Folder {
  // The process id keeps test programs running at the same time out of each other's folder.
  fs::path path = fs::temp_directory_path() / ("sorvik-clip-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
  std::string file(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before its URI is handed out.
    std::ofstream(path / name, std::ios::binary) << bytes;
    return uri(name);
  }
  std::string uri(const std::string& name) {
    // Escapes non-ASCII names such as "заметка.txt" into URI form. The returned string belongs to
    // the caller, hence the copy and g_free.
    gchar* u = g_filename_to_uri((path / name).c_str(), nullptr, nullptr);
    std::string out = u;
    g_free(u);
    return out;
  }
};

// Offers a file list the way file managers do.
void copy_uris(std::vector<std::string> uris) {
  // The list has to outlive this call: GTK asks for the data later, when somebody pastes, and a
  // captureless callback can reach it only through static storage.
  static std::vector<std::string> held;
  held = std::move(uris);
  GtkTargetEntry entry{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_clipboard_set_with_data(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &entry, 1,
      [](GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
        std::vector<gchar*> list;
        for (auto& u : held) list.push_back(u.data());
        // gtk_selection_data_set_uris expects a null-terminated array.
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
      },
      nullptr, nullptr);
}

TEST(ClipboardFiles, CopiedPictureComesAsOnePng) {
  ASSERT_TRUE(toolkit());
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 7, 5);
  gdk_pixbuf_fill(picture, 0x3366ccff);
  gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), picture);
  g_object_unref(picture);

  auto files = paste();
  ASSERT_TRUE(files) << files.error();
  ASSERT_EQ(files->size(), 1u);
  const PastedFile& f = files->front();
  EXPECT_EQ(f.name, "image.png");
  EXPECT_EQ(f.mime, "image/png");
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  // The write feeds the PNG bytes and the close ends decoding, so both must succeed before the
  // picture is used. The loader owns the pixbuf, so it is released after the last pixel is
  // compared.
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, f.data.data(), f.data.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* back = gdk_pixbuf_loader_get_pixbuf(loader);
  EXPECT_EQ(gdk_pixbuf_get_width(back), 7);
  EXPECT_EQ(gdk_pixbuf_get_height(back), 5);
  const guchar* px = gdk_pixbuf_get_pixels(back);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2]}), (std::vector<int>{0x33, 0x66, 0xcc}));
  g_object_unref(loader);
}

TEST(ClipboardFiles, CopiedFileListComesAsItsLocalFiles) {
  ASSERT_TRUE(toolkit());
  Folder dir;
  // The explicit length keeps the embedded zero bytes: 8 of signature, 4 of chunk length and 4 of
  // "IHDR" make 16.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  std::string text = "привет\n";
  std::string binary("\0\1\2\3\xff", 5);
  fs::create_directories(dir.path / "folder");
  copy_uris({dir.file("заметка.txt", text), "https://example.org/a.png", dir.uri("folder"), dir.file("p.png", png),
             dir.uri("missing.txt"), dir.file("raw.bin", binary)});

  auto files = paste();
  ASSERT_TRUE(files) << files.error();
  // Six URIs go in and three files come out, in the order copied: the web address, the folder and
  // the missing file are passed over without an error.
  ASSERT_EQ(files->size(), 3u);
  struct Want {
    const char* name;
    const char* mime;
    const std::string* bytes;
  };
  const Want want[] = {{"заметка.txt", "text/plain", &text},
                       {"p.png", "image/png", &png},
                       {"raw.bin", "application/octet-stream", &binary}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*files)[i].name, want[i].name);
    EXPECT_EQ((*files)[i].mime, want[i].mime) << want[i].name;
    EXPECT_EQ(std::string((*files)[i].data.begin(), (*files)[i].data.end()), *want[i].bytes) << want[i].name;
  }
}

TEST(ClipboardFiles, TooMuchIsRefusedWithItsText) {
  ASSERT_TRUE(toolkit());
  Folder dir;
  const std::string small = dir.file("small.txt", "a");
  {
    std::ofstream big(dir.path / "большой.bin", std::ios::binary);
    // Seeking to the limit and writing one byte gives a file of kPastedFileLimit + 1 bytes without
    // building its content in memory.
    big.seekp(static_cast<std::streamoff>(kPastedFileLimit));
    big.put('x');  // one byte past 20 MiB
  }
  std::ofstream(dir.path / "exact.bin", std::ios::binary) << std::string(kPastedFileLimit, 'e');
  // The same one-byte file is repeated, so the count alone breaks the limit; repeated URIs are
  // counted separately.
  std::vector<std::string> many(kPastedBatchFiles + 1, small);
  struct Case {
    std::vector<std::string> uris;
    std::string refusal;  // empty: accepted
  };
  // The cases cover a file over its own limit, one exactly at it, a batch over the total, and a
  // batch with too many entries. In the third, two files of 20 MiB reach 40 MiB exactly and the
  // one-byte file goes past it.
  const Case cases[] = {
      {{small, dir.uri("большой.bin")}, "большой.bin — файл больше 20 МБ."},
      {{dir.uri("exact.bin")}, ""},
      {{dir.uri("exact.bin"), dir.uri("exact.bin"), small},
       "За один раз можно добавить до 64 файлов общим размером до 40 МБ."},
      {many, "За один раз можно добавить до 64 файлов общим размером до 40 МБ."},
  };
  for (const Case& c : cases) {
    copy_uris(c.uris);
    auto files = paste();
    if (c.refusal.empty()) {
      ASSERT_TRUE(files) << files.error();
      EXPECT_EQ(files->size(), c.uris.size());
    } else {
      ASSERT_FALSE(files);
      EXPECT_EQ(files.error(), c.refusal);
    }
  }
}

TEST(ClipboardFiles, TextOrNothingGivesAnEmptyList) {
  ASSERT_TRUE(toolkit());
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // The text looks like a file URI, but it is offered as plain text, so it must not be opened as a
  // file. The length -1 tells GTK to measure the string itself.
  gtk_clipboard_set_text(clipboard, "file:///etc/hostname", -1);  // text, not a file list
  auto files = paste();
  ASSERT_TRUE(files) << files.error();
  EXPECT_TRUE(files->empty());
  gtk_clipboard_clear(clipboard);
  files = paste();
  ASSERT_TRUE(files) << files.error();
  EXPECT_TRUE(files->empty());
  copy_uris({"https://example.org/only-web.png"});
  files = paste();
  ASSERT_TRUE(files) << files.error();
  EXPECT_TRUE(files->empty());
}

}  // namespace
}  // namespace sorvik::platform
