/*
 * Checks the folder rules first on bare path strings, then on files. The table tests pass path
 * pairs to native_arrow, system_header and web_arrow, which judge by the text of the paths alone,
 * so the named files need not exist. The scan test writes a small temporary tree with known
 * violations and expects scan_native and scan_web to return them. The Tree tests run the same
 * scans on SORVIK_SOURCE_ROOT and accept no finding, with report listing what was found when one
 * fails.
 */
#include "layout.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sorvik::layout {
namespace {

TEST(NativeArrows, Table) {
  // A pair can be refused for two reasons, and both count as allowed = false: the table has no
  // arrow, or one path lies in no folder of the table, as with src/extra/thing.cpp.
  struct Case {
    const char* from;
    const char* target;
    bool allowed;
  };
  // The longest folder name decides the unit. src/shot/api.hpp is "shot/api", which commands may
  // use, while src/windows/quick.hpp is plain "windows" and refused to it.
  // tools/bench/storage/bench.cpp falls back to "tools", which reaches commands but not app.
  const Case cases[] = {
      // what the layers may use
      {"src/records/task.hpp", "src/base/result.hpp", true},
      {"src/host/shell.hpp", "src/records/json.hpp", true},
      {"src/storage/slot.hpp", "src/platform/core/program.hpp", true},
      {"src/storage/validate/dates.cpp", "src/records/task.hpp", true},
      {"src/reminders/calendar/feed.cpp", "src/host/shell.hpp", true},
      {"src/commands/storage.cpp", "src/storage/slot.hpp", true},
      {"src/commands/shot.cpp", "src/shot/api.hpp", true},
      {"src/windows/quick.cpp", "src/platform/desktop/message_box.hpp", true},
      {"src/windows/quick.cpp", "src/host/shell.hpp", true},
      {"src/app/startup.cpp", "src/commands/dispatch.hpp", true},
      {"src/app/startup.cpp", "src/shot/studio.hpp", true},
      {"tools/sorvik-invoke/headless.cpp", "src/commands/dispatch.hpp", true},
      {"tools/sorvik-invoke/main.cpp", "tools/sorvik-invoke/headless.hpp", true},
      {"src/platform/desktop/tray.cpp", "src/platform/core/program.hpp", true},
      // planted upward and sideways includes
      {"src/records/task.hpp", "src/storage/slot.hpp", false},
      {"src/base/result.hpp", "src/records/json.hpp", false},
      {"src/host/shell.hpp", "src/commands/dispatch.hpp", false},
      {"src/commands/args.hpp", "src/app/invoke.hpp", false},  // the old cycle of folders
      {"src/storage/open.cpp", "src/host/shell.hpp", false},
      {"src/sqlite/sqlite.cpp", "src/records/json.hpp", false},
      {"src/platform/core/program.cpp", "src/platform/desktop/message_box.hpp", false},
      {"src/reminders/ticker.cpp", "src/platform/desktop/tray.hpp", false},
      {"src/windows/api.hpp", "src/host/shell.hpp", false},
      {"src/windows/quick.cpp", "src/app/bridge/bridge.hpp", false},
      {"src/shot/capture.cpp", "src/windows/quick.hpp", false},
      {"src/commands/quick.cpp", "src/windows/quick.hpp", false},  // only the window's api.hpp
      {"tools/sorvik-invoke/headless.cpp", "src/app/pool.hpp", false},
      {"tools/bench/storage/bench.cpp", "src/app/assets.hpp", false},
      // a folder the table does not know
      {"src/extra/thing.cpp", "src/base/result.hpp", false},
      {"src/platform/loose.cpp", "src/base/result.hpp", false},
  };
  for (const Case& c : cases) {
    auto why = native_arrow(c.from, c.target);
    // The function returns a reason to refuse, so an empty optional means allowed. EXPECT lets the
    // loop go on, so one run shows every wrong pair.
    EXPECT_EQ(!why.has_value(), c.allowed) << c.from << " -> " << c.target << ": " << why.value_or("allowed");
  }
}

TEST(NativeArrows, SystemHeaders) {
  struct Case {
    const char* from;
    const char* header;
    bool allowed;
  };
  // Display headers match by prefix and sqlite3.h by its whole name. glib.h matches neither, so
  // platform/core may include it although gtk/ and gdk/ are closed to it.
  const Case cases[] = {
      {"src/app/startup.cpp", "gtk/gtk.h", true},
      {"src/platform/desktop/message_box.cpp", "gtk/gtk.h", true},
      {"src/shot/capture.cpp", "X11/Xlib.h", true},
      {"src/windows/quick.cpp", "webkit2/webkit2.h", true},
      {"src/platform/core/single_instance.cpp", "glib.h", true},
      {"src/sqlite/sqlite.cpp", "sqlite3.h", true},
      {"src/commands/quick.cpp", "gtk/gtk.h", false},
      {"src/platform/core/autostart.cpp", "gdk/gdk.h", false},
      {"src/reminders/ticker.cpp", "libnotify/notify.h", false},
      {"src/host/shell.hpp", "webkit2/webkit2.h", false},
      {"tools/sorvik-invoke/headless.cpp", "gtk/gtk.h", false},
      {"src/storage/open.cpp", "sqlite3.h", false},
      {"src/commands/storage.cpp", "sqlite3.h", false},
  };
  for (const Case& c : cases) {
    auto why = system_header(c.from, c.header);
    EXPECT_EQ(!why.has_value(), c.allowed) << c.from << " <" << c.header << ">: " << why.value_or("allowed");
  }
}

TEST(WebArrows, Table) {
  struct Case {
    const char* from;
    const char* target;
    bool allowed;
  };
  // Web arrows are not followed further: sections may use api and api may use shell, yet Board.jsx
  // to shell.js is refused. A file directly in web/ counts as "entry", except shell.js and
  // shell.test.js. No folder lists styles; web_arrow lets main.css through before it looks at the
  // table.
  const Case cases[] = {
      {"web/model/due.js", "web/model/dates.js", true},
      {"web/model/fixtures/build.js", "web/model/due.js", true},
      {"web/api/invoke.js", "web/shell.js", true},
      {"web/api/invoke.js", "web/model/workspace.js", true},
      {"web/components/Card.jsx", "web/model/board.js", true},
      {"web/sections/board/Board.jsx", "web/components/Card.jsx", true},
      {"web/main/App.jsx", "web/api/invoke.js", true},
      {"web/main/MainWindow.jsx", "web/sections/board/BoardView.jsx", true},
      {"web/main/MainWindow.jsx", "web/dialogs/Dialogs.jsx", true},
      {"web/sections/board/BoardView.jsx", "web/dialogs/Dialogs.jsx", false},
      {"web/dialogs/Dialogs.jsx", "web/main/MainWindow.jsx", false},
      {"web/workers/export.js", "web/model/finance.js", true},
      {"web/api/icalParse.js", "web/workers/ical.worker.js", true},
      {"web/model/icalMonth.js", "web/workers/ical.worker.js", false},
      {"web/sections/finance/Import.jsx", "web/workers/finance.worker.js", true},
      {"web/workers/finance.worker.js", "web/sections/finance/Import.jsx", false},
      {"web/main.jsx", "web/main/App.jsx", true},
      {"web/shell.test.js", "web/shell.js", true},
      {"web/components/Card.jsx", "web/styles/main.css", true},
      // planted upward imports
      {"web/model/due.js", "web/api/invoke.js", false},
      {"web/model/board.js", "web/shell.js", false},
      {"web/shell.js", "web/model/ids.js", false},
      {"web/components/Card.jsx", "web/api/invoke.js", false},
      {"web/api/invoke.js", "web/components/Card.jsx", false},
      {"web/sections/board/Board.jsx", "web/shell.js", false},
      {"web/sections/board/Board.jsx", "web/main/App.jsx", false},
      {"web/model/due.js", "web/main.jsx", false},
      {"web/extra/thing.js", "web/model/ids.js", false},
  };
  for (const Case& c : cases) {
    auto why = web_arrow(c.from, c.target);
    EXPECT_EQ(!why.has_value(), c.allowed) << c.from << " -> " << c.target << ": " << why.value_or("allowed");
  }
}

std::string report(const std::vector<Finding>& findings) {
  std::string out;
  // For native findings f.what is the whole include line, for web findings only the import
  // specifier.
  for (const auto& f : findings) out += f.file + ":" + std::to_string(f.line) + ": " + f.what + ": " + f.why + "\n";
  return out;
}

// A small tree with one planted upward include and one planted upward import: the scans find
// exactly those, at their lines.
TEST(Scan, FindsPlantedArrowsInATree) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's tree.
  fs::path root = fs::temp_directory_path() / ("sorvik-layout-" + std::to_string(::getpid()));
  // A failed ASSERT below returns before the final cleanup, so a tree left under the same id is
  // cleared first.
  fs::remove_all(root);
  auto put = [&](const char* path, const char* text) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // scan reads it.
    std::ofstream(root / path) << text;
  };
  // Allowed through two steps: storage uses records, and records uses base.
  put("src/storage/slot.hpp", "#pragma once\n#include \"base/result.hpp\"\n");
  put("src/base/result.hpp", "#pragma once\n#include <string>\n");
  put("src/records/task.hpp", "#pragma once\n#include \"base/result.hpp\"\n#  include \"storage/slot.hpp\"\n");
  put("src/host/shell.hpp", "#include <gtk/gtk.h>\n");
  // Even empty, this file must exist: scan_native skips a quoted include that it finds neither
  // beside the file nor under src/.
  put("tools/sorvik-invoke/local.hpp", "");
  put("tools/sorvik-invoke/main.cpp", "#include \"local.hpp\"\n#include \"storage/slot.hpp\"\n");
  put("web/model/due.js", "import { a } from \"./dates.js\";\nimport {\n  b,\n} from \"../api/invoke.js\";\n");
  put("web/model/dates.js", "export const a = 1;\n");
  // "vitest" starts with neither a dot path nor a slash, so the scan takes it for a package and
  // skips it.
  put("web/api/invoke.js", "import { b } from \"../shell.js\";\nimport \"vitest\";\n");
  // Checks that a dynamic import is found as well as a static one.
  put("web/shell.js", "export const s = await import(\"./model/dates.js\");\n");

  auto native = scan_native(root);
  // ASSERT rather than EXPECT, because the next line indexes both elements.
  ASSERT_EQ(native.size(), 2u) << report(native);
  // Directory iteration has no fixed order, so the finding that is not the gtk one is picked by
  // file name.
  EXPECT_EQ(native[0].file == "src/host/shell.hpp" ? native[1].file : native[0].file, "src/records/task.hpp");
  for (const auto& f : native) {
    if (f.file == "src/records/task.hpp") EXPECT_EQ(f.line, 3);
    else EXPECT_EQ(f.file, "src/host/shell.hpp");
  }
  auto web = scan_web(root);
  ASSERT_EQ(web.size(), 2u) << report(web);
  for (const auto& f : web) {
    if (f.file == "web/model/due.js") {
      EXPECT_EQ(f.what, "../api/invoke.js");
      EXPECT_EQ(f.line, 2);
    } else {
      EXPECT_EQ(f.file, "web/shell.js");
      EXPECT_EQ(f.what, "./model/dates.js");
    }
  }
  fs::remove_all(root);
}

TEST(Tree, EveryIncludeLineFollowsTheArrows) {
  // The macro must name the folder that holds src/ and tools/, since scan_native passes over a
  // missing one without a finding.
  auto findings = scan_native(SORVIK_SOURCE_ROOT);
  EXPECT_TRUE(findings.empty()) << report(findings);
}

TEST(Tree, EveryImportOfThePagesFollowsTheArrows) {
  // Folders named node_modules or dist are not entered, so imports inside them are not judged.
  auto findings = scan_web(SORVIK_SOURCE_ROOT);
  EXPECT_TRUE(findings.empty()) << report(findings);
}

}  // namespace
}  // namespace sorvik::layout
