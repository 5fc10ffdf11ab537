// Draws the program's emblem at the sizes of the hicolor icon theme: icons <svg> <folder> <size>...
// writes <folder>/<size>x<size>/apps/sorvik.png for each size.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Renders one picture into a PNG for each requested size, creating folders as needed. Sizes are
// handled in order and the first failure stops the run, leaving icons already written in place;
// bad arguments return 2, a failed read or write 1.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: sorvik-icons <svg> <folder> <size>...\n", stderr);
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    GError* error = nullptr;
    // The aspect ratio is kept, so a picture that is not square fills the size along one side
    // only.
    GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
    if (picture == nullptr) {
      std::fprintf(stderr, "%s: %s\n", argv[1], error ? error->message : "unreadable picture");
      g_clear_error(&error);
      return 1;
    }
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path folder = std::filesystem::path(argv[2]) / name / "apps";
    std::filesystem::create_directories(folder);
    bool saved = gdk_pixbuf_save(picture, (folder / "sorvik.png").c_str(), "png", &error, nullptr);
    g_object_unref(picture);
    if (!saved) {
      std::fprintf(stderr, "%s: %s\n", folder.c_str(), error ? error->message : "not written");
      g_clear_error(&error);
      return 1;
    }
  }
  return 0;
}
