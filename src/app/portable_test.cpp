/*
 * Runs the marker check and the folder setup against real temporary folders, one per scenario. The
 * cases cover the marker's text, the kind of file it is, and the folders with their access modes,
 * including a second run over folders already there.
 */
#include "app/portable.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace sorvik::app {
namespace {

namespace fs = std::filesystem;

// A temporary program folder that lasts as long as the object. Its mode is put back before
// removal, so that the contents can be deleted.
class Folder {
 public:
  Folder() {
    std::string t = (fs::temp_directory_path() / "sorvik-portable-XXXXXX").string();
    // The call writes the unique name over the X's in place, which is why it gets a writable
    // string.
    path_ = ::mkdtemp(t.data());
  }
  ~Folder() {
    ::chmod(path_.c_str(), 0700);
    fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }
  void marker(std::string_view text) const { std::ofstream(path_ / "Sorvik.portable", std::ios::binary) << text; }

 private:
  fs::path path_;
};

constexpr std::string_view kBad = "Неизвестный формат файла Sorvik.portable. Проверьте папку приложения.";

TEST(Portable, MarkerContents) {
  struct Case {
    std::string text;
    bool portable;  // else the format message
  };
  // Only the ends are trimmed: the doubled inner space is refused, as are a change of case and
  // another version number. An empty marker is an error too, not a "no".
  const Case cases[] = {
      {"Sorvik portable v1", true},
      {"Sorvik portable v1\n", true},
      {"Sorvik portable v1\r\n", true},
      {"  Sorvik portable v1\t ", true},
      {"\xC2\xA0Sorvik portable v1\xE3\x80\x80", true},  // no-break and ideographic spaces
      {"sorvik portable v1", false},
      {"Sorvik portable v2", false},
      {"Sorvik  portable v1", false},
      {"", false},
      {"\n", false},
  };
  for (const auto& c : cases) {
    Folder f;
    f.marker(c.text);
    auto got = read_portable_marker(f.path());
    if (c.portable) {
      ASSERT_TRUE(got) << c.text;
      EXPECT_TRUE(*got);
    } else {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(got.error(), kBad);
    }
  }
}

TEST(Portable, MarkerKinds) {
  Folder none;
  auto absent = read_portable_marker(none.path());
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);

  // A folder under the marker's name counts as a bad marker, not as a missing one.
  Folder dir;
  fs::create_directory(dir.path() / "Sorvik.portable");
  EXPECT_EQ(read_portable_marker(dir.path()).error(), kBad);

  // The target holds the right text, so the refusal can only come from the marker being a link.
  Folder link;
  std::ofstream(link.path() / "real") << "Sorvik portable v1";
  fs::create_symlink(link.path() / "real", link.path() / "Sorvik.portable");
  EXPECT_EQ(read_portable_marker(link.path()).error(), kBad);

  Folder bad_utf8;
  // The byte FF never occurs in UTF-8. The error must differ from the format message, which shows
  // that the encoding is checked before the text is compared.
  bad_utf8.marker("Sorvik portable v1\xFF");
  auto got = read_portable_marker(bad_utf8.path());
  ASSERT_FALSE(got);
  EXPECT_NE(got.error(), kBad);
}

TEST(Portable, FoldersAreMadeOnlyWhenPortable) {
  Folder plain;
  auto none = prepare_portable_folders(plain.path());
  // Not being portable is a success holding no folders, so the outer result and the inner optional
  // are checked apart.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  EXPECT_FALSE(fs::exists(plain.path() / "SorvikData"));

  Folder portable;
  portable.marker("Sorvik portable v1");
  auto folders = prepare_portable_folders(portable.path());
  ASSERT_TRUE(folders);
  ASSERT_TRUE(folders->has_value());
  EXPECT_EQ((*folders)->webview, portable.path() / "SorvikData" / "WebView2");
  EXPECT_EQ((*folders)->temp, portable.path() / "SorvikData" / "Temp");
  EXPECT_TRUE(fs::is_directory((*folders)->webview));
  EXPECT_TRUE(fs::is_directory((*folders)->temp));
  // The parent is included: it must be closed to others as well, not just the two folders
  // returned.
  for (const fs::path& f : {portable.path() / "SorvikData", (*folders)->webview, (*folders)->temp}) {
    struct stat st{};
    ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
  }

  // Folders an earlier run left readable by others are closed again.
  ::chmod((portable.path() / "SorvikData").c_str(), 0755);
  ::chmod((*folders)->temp.c_str(), 0777);
  // A second call on the same program folder succeeds, and it tightens 0755 and 0777 back to 0700.
  ASSERT_TRUE(prepare_portable_folders(portable.path()));
  for (const fs::path& f : {portable.path() / "SorvikData", (*folders)->temp}) {
    struct stat st{};
    ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
  }

  Folder blocked;
  blocked.marker("Sorvik portable v1");
  // With a file in the way, mkdir reports that the name exists, and the later type check is what
  // fails.
  std::ofstream(blocked.path() / "SorvikData") << "a file where the folder should be";
  auto failed = prepare_portable_folders(blocked.path());
  ASSERT_FALSE(failed);
  // Compares only the beginning, as the message ends with the system's own error text. The path
  // named is WebView2, though SorvikData is what blocks it.
  EXPECT_EQ(failed.error().rfind("Не удалось создать папку " + (blocked.path() / "SorvikData" / "WebView2").string() +
                                     ". Проверьте права на запись. ",
                                 0),
            0u);
}

}  // namespace
}  // namespace sorvik::app
