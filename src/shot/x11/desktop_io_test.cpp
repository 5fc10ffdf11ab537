/*
 * Drives the save dialog and the clipboard copy through GTK on a private X server. No main loop
 * runs: the tests work off pending events themselves, first until the dialog is visible, then
 * until its answer arrives through the callback. save_as plays the user for the save tests and
 * writes into a folder that is made and removed around each test. The extension rule is checked
 * without a dialog.
 */
#include <gtest/gtest.h>

#include "platform/desktop/testing/private_x.hpp"
#include "shot/desktop_io.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace sorvik::shot {
namespace {

class ShotDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new platform::testing::PrivateXServer();
    ASSERT_FALSE(server_->display().empty());
    // Comes after the server start, because GTK connects to the display here.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  // The server stays until the test program ends: the toolkit keeps its connection to the end,
  // and a server gone before it would end the program with a broken connection.
  void SetUp() override {
    // The process id keeps test programs that run side by side out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("sorvik-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static GtkWidget* open_dialog() {
    // Waits up to 200 rounds of 10 ms, about two seconds, and gives null if no dialog shows.
    for (int i = 0; i < 200; ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      // The caller owns the list but not the widgets in it, so only the list is freed.
      GList* all = gtk_window_list_toplevels();
      GtkWidget* found = nullptr;
      for (GList* l = all; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
          found = GTK_WIDGET(l->data);
      g_list_free(all);
      if (found) return found;
      g_usleep(10000);
    }
    return nullptr;
  }
  // Answers the dialog with a name in the test folder.
  std::optional<Result<bool>> save_as(const char* name, gint response = GTK_RESPONSE_ACCEPT) {
    // Stays empty when no answer came. An answer is an error, true for a saved file or false for a
    // cancelled dialog.
    std::optional<Result<bool>> got;
    // The eight-byte PNG signature and three arbitrary bytes: the save checks the signature but
    // does not need a decodable image.
    std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    save_png_dialog(nullptr, png, [&](Result<bool> r) { got = std::move(r); });
    GtkWidget* dialog = open_dialog();
    if (dialog == nullptr) return got;
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gchar* suggested = gtk_file_chooser_get_current_name(chooser);
    EXPECT_TRUE(g_str_has_prefix(suggested, "Sorvik-") && g_str_has_suffix(suggested, ".png")) << suggested;
    g_free(suggested);
    gtk_file_chooser_set_current_folder(chooser, dir_.c_str());
    gtk_file_chooser_set_current_name(chooser, name);
    // Gives the chooser about 100 ms to take in the folder and name, which it handles through
    // events, before the response is sent.
    for (int i = 0; i < 20; ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      g_usleep(5000);
    }
    gtk_dialog_response(GTK_DIALOG(dialog), response);
    // The dialog checks the chosen file asynchronously before it answers.
    for (int i = 0; i < 300 && !got; ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      if (!got) g_usleep(10000);
    }
    return got;
  }

  std::filesystem::path dir_;
  static inline platform::testing::PrivateXServer* server_ = nullptr;
};

TEST_F(ShotDesktop, SavesThePngAsSent) {
  // The extension is accepted in any case, and the name is kept as typed.
  auto r = save_as("a.PNG");
  ASSERT_TRUE(r && *r) << (r ? r->error() : "no answer");
  EXPECT_TRUE(**r);
  std::ifstream in(dir_ / "a.PNG", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // All 11 bytes passed to the dialog, so the picture was not encoded again.
  EXPECT_EQ(bytes.size(), 11u);
}

TEST_F(ShotDesktop, NameWithoutExtensionGetsPngAndOtherExtensionsAreRefused) {
  auto r = save_as("plain");
  ASSERT_TRUE(r && *r);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "plain.png"));
  auto jpg = save_as("b.jpg");
  ASSERT_TRUE(jpg);
  ASSERT_FALSE(*jpg);
  EXPECT_EQ(jpg->error(), "Выберите расширение .png.");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.jpg"));
}

TEST_F(ShotDesktop, CancelWritesNothing) {
  auto r = save_as("c.png", GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(r && *r);
  // Cancelling is a successful answer of false, not an error.
  EXPECT_FALSE(**r);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.png"));
}

TEST_F(ShotDesktop, NotPngIsRefusedBeforeAnyDialog) {
  std::optional<Result<bool>> got;
  save_png_dialog(nullptr, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0}, [&](Result<bool> r) { got = std::move(r); });
  // The JPEG signature is refused within the call: the answer is there without any event having
  // been processed.
  ASSERT_TRUE(got);
  EXPECT_EQ(got->error(), "Ожидался файл PNG.");
}

TEST_F(ShotDesktop, CopyPutsAnOpaqueImageOnTheClipboard) {
  // Width 2 and height 1 as little-endian 32-bit numbers, then two RGBA pixels: red with alpha 10
  // and blue with alpha 0. The copy must keep the colours and raise both alphas to 255.
  std::vector<std::uint8_t> body = {2, 0, 0, 0, 1, 0, 0, 0, 255, 0, 0, 10, 0, 0, 255, 0};
  ASSERT_TRUE(copy_image_to_clipboard(body));
  GtkClipboard* clip = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GdkPixbuf* pb = gtk_clipboard_wait_for_image(clip);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pb), 2);
  EXPECT_EQ(gdk_pixbuf_get_height(pb), 1);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  const int channels = gdk_pixbuf_get_n_channels(pb);
  EXPECT_EQ(px[0], 255);
  // The second pixel's blue byte; the image may come back with three or four channels, so the step
  // is not fixed.
  EXPECT_EQ(px[channels + 2], 255);
  if (channels == 4) {
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[7], 255);
  }
  g_object_unref(pb);
  // Two bytes cannot hold the eight-byte size header.
  EXPECT_EQ(copy_image_to_clipboard(std::vector<std::uint8_t>{1, 2}).error(), "Пустой снимок");
}

TEST(ShotNames, DefaultExtension) {
  EXPECT_EQ(with_default_extension("/a/b"), "/a/b.png");
  // The dot in the folder name does not count as an extension.
  EXPECT_EQ(with_default_extension("/a.d/b"), "/a.d/b.png");
  EXPECT_EQ(with_default_extension("/a/b.jpg"), "/a/b.jpg");
}

}  // namespace
}  // namespace sorvik::shot
