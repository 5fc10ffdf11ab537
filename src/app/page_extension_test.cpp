/*
 * Builds small folder layouts under the temp directory and checks which folder the extension
 * search answers, then checks that the built program's own folder leads to its extension. The
 * first test names the folder after the process id, so parallel runs don't share one, and removes
 * it before and after use.
 */
#include "app/page_extension.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace sorvik::app {
namespace {

namespace fs = std::filesystem;

TEST(PageExtension, FoundBesideTheProgramElseWhereTheInstallPutsIt) {
  const fs::path root = fs::temp_directory_path() / ("sorvik-pages-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::string installed = "../lib/sorvik/web-extensions";
  auto put = [&](const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / kPageExtensionFile) << "module";
  };
  struct Case {
    const char* layout;
    std::vector<fs::path> files;
    std::optional<fs::path> found;
  };
  const std::vector<Case> cases = {
      {"an install", {root / "lib/sorvik/web-extensions"}, root / "lib/sorvik/web-extensions"},
      {"a build tree", {root / "bin/web-extensions"}, root / "bin/web-extensions"},
      {"both: the build tree's first",
       {root / "bin/web-extensions", root / "lib/sorvik/web-extensions"},
       root / "bin/web-extensions"},
      {"a folder without it", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both folders exist but are empty before the case's files go in, so the last case shows that
    // a folder without the module is passed over.
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib/sorvik/web-extensions");
    for (const auto& f : c.files) put(f);
    // The answer is normalised: "bin/../lib/sorvik/web-extensions" comes back as
    // "lib/sorvik/web-extensions" under the root.
    EXPECT_EQ(find_page_extension(root / "bin", installed), c.found) << c.layout;
  }
  fs::remove_all(root);
}

TEST(PageExtension, TheBuiltProgramFindsItsOwn) {
  // The test runs from the build tree, whose program folder holds the extension.
  auto found = page_extension_folder(SORVIK_BUILD_DIR);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (fs::path(SORVIK_BUILD_DIR) / "web-extensions").lexically_normal());
}

}  // namespace
}  // namespace sorvik::app
