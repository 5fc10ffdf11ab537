#include "layout.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace sorvik::layout {

namespace fs = std::filesystem;

namespace {

// A ← B: B may include A. Each folder lists what it may include directly; what those may include
// follows (a folder may use everything below what it uses). Folders that get their code later are
// here already, so their first include line is checked too.
const std::map<std::string, std::vector<std::string>, std::less<>>& native_table() {
  static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
      {"base", {}},
      {"records", {"base"}},
      {"sqlite", {"base"}},
      {"platform/core", {"base"}},
      {"platform/desktop", {"platform/core"}},
      {"host", {"records"}},
      {"storage", {"records", "sqlite", "platform/core"}},
      {"reminders", {"records", "sqlite", "platform/core", "host"}},
      {"windows/api", {"records"}},
      {"shot/api", {"records"}},
      {"windows", {"windows/api", "host", "platform/desktop"}},
      {"shot", {"shot/api", "host", "platform/desktop"}},
      {"commands", {"storage", "reminders", "windows/api", "shot/api", "host"}},
      {"app", {"commands", "windows", "shot", "platform/desktop"}},
      {"tools/sorvik-invoke", {"commands"}},
      // The asset generator writes the table the program embeds.
      {"tools/assetgen", {"app"}},
      // The asset generator and the benchmarks measure the display-free layers.
      {"tools", {"commands"}},
      // The capture benchmark measures the screenshot layer on a display of its own.
      {"tools/bench/capture", {"shot", "platform/desktop"}},
  };
  return table;
}

// Display headers: only the desktop services, the window and shot implementations and the app.
constexpr std::string_view kDisplayHeaders[] = {
    "gtk/", "gdk/", "gdk-pixbuf/", "webkit2/", "X11/", "pulse/", "libnotify/", "libayatana-appindicator/", "libsoup/"};
const std::set<std::string, std::less<>> kDisplayFolders = {"platform/desktop", "windows", "shot", "app",
                                                            "tools/bench/capture"};

// The pages' arrows hold as written, not through one another: a section reaches the shell only
// through api/.
const std::map<std::string, std::vector<std::string>, std::less<>>& web_table() {
  static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
      {"shell", {}},
      {"model", {}},
      {"styles", {}},
      {"public", {}},
      // The page's services start a worker by its address too.
      {"api", {"shell", "model", "workers"}},
      {"components", {"model"}},
      // The main window hosts the pages and the shared dialogs.
      {"main", {"model", "api", "components", "sections", "dialogs"}},
      {"dialogs", {"model", "api", "components"}},
      // A page starts the worker that does its long work (by its address, never importing it).
      {"sections", {"model", "api", "components", "workers"}},
      {"shot", {"model", "api", "components"}},
      {"workers", {"model", "api", "components"}},
      {"entry", {"shell", "model", "api", "components", "main", "dialogs", "sections", "shot", "workers"}},
  };
  return table;
}

using Table = std::map<std::string, std::vector<std::string>, std::less<>>;

// Everything each folder may reach, its own folder included.
std::map<std::string, std::set<std::string>> closure(const Table& table) {
  std::map<std::string, std::set<std::string>> out;
  for (const auto& [unit, _] : table) {
    std::set<std::string>& reach = out[unit];
    std::vector<std::string> todo{unit};
    while (!todo.empty()) {
      std::string u = todo.back();
      todo.pop_back();
      if (!reach.insert(u).second) continue;
      auto it = table.find(u);
      if (it != table.end())
        for (const auto& d : it->second) todo.push_back(d);
    }
  }
  return out;
}

const std::map<std::string, std::set<std::string>>& native_reach() {
  static const auto reach = closure(native_table());
  return reach;
}

const std::map<std::string, std::set<std::string>>& web_reach() {
  static const auto reach = [] {
    std::map<std::string, std::set<std::string>> out;
    for (const auto& [unit, uses] : web_table()) out[unit] = std::set<std::string>(uses.begin(), uses.end());
    return out;
  }();
  return reach;
}

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::optional<std::string> arrow(const std::map<std::string, std::set<std::string>>& reach,
                                 std::optional<std::string> from, std::optional<std::string> to,
                                 std::string_view from_path, std::string_view to_path) {
  if (!from) return std::string(from_path) + " lies in no folder of the table";
  if (!to) return std::string(to_path) + " lies in no folder of the table";
  auto it = reach.find(*from);
  if (it == reach.end()) return "no arrows for " + *from;
  // Every folder may use a header of its own folder.
  if (*from == *to || it->second.contains(*to)) return std::nullopt;
  return *from + " may not use " + *to;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string normal(const fs::path& p) { return p.lexically_normal().generic_string(); }

bool source_file(const fs::path& p) {
  auto ext = p.extension().string();
  return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
}

bool web_file(const fs::path& p) {
  auto ext = p.extension().string();
  return ext == ".js" || ext == ".jsx" || ext == ".mjs" || ext == ".ts" || ext == ".tsx";
}

int line_of(const std::string& text, std::size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

}  // namespace

std::optional<std::string> native_unit(std::string_view path) {
  if (starts(path, "tools/sorvik-invoke/")) return "tools/sorvik-invoke";
  if (starts(path, "tools/assetgen/")) return "tools/assetgen";
  if (starts(path, "tools/bench/capture/")) return "tools/bench/capture";
  if (starts(path, "tools/")) return "tools";
  if (!starts(path, "src/")) return std::nullopt;
  std::string_view rest = path.substr(4);
  if (rest == "windows/api.hpp") return "windows/api";
  if (rest == "shot/api.hpp") return "shot/api";
  for (std::string_view two : {"platform/core", "platform/desktop"})
    if (starts(rest, std::string(two) + "/")) return std::string(two);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string first(rest.substr(0, slash));
  if (first == "platform") return std::nullopt;
  if (!native_table().contains(first)) return std::nullopt;
  return first;
}

std::optional<std::string> web_unit(std::string_view path) {
  if (!starts(path, "web/")) return std::nullopt;
  std::string_view rest = path.substr(4);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) {
    if (rest == "shell.js" || rest == "shell.test.js") return "shell";
    return "entry";
  }
  std::string first(rest.substr(0, slash));
  if (!web_table().contains(first) || first == "entry" || first == "shell") return std::nullopt;
  return first;
}

std::optional<std::string> native_arrow(std::string_view from, std::string_view target) {
  return arrow(native_reach(), native_unit(from), native_unit(target), from, target);
}

std::optional<std::string> system_header(std::string_view from, std::string_view header) {
  auto unit = native_unit(from);
  for (std::string_view prefix : kDisplayHeaders) {
    if (!starts(header, prefix)) continue;
    if (unit && kDisplayFolders.contains(*unit)) return std::nullopt;
    return "display headers such as <" + std::string(header) + "> belong to the desktop folders";
  }
  if (header == "sqlite3.h" && unit != "sqlite") return "only src/sqlite/ includes <sqlite3.h>";
  return std::nullopt;
}

std::optional<std::string> web_arrow(std::string_view from, std::string_view target) {
  auto to = web_unit(target);
  // Style sheets and public files are leaves that every page part may take.
  if ((to == "styles" || to == "public") && web_unit(from)) return std::nullopt;
  return arrow(web_reach(), web_unit(from), to, from, target);
}

std::vector<Finding> scan_native(const fs::path& root) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Finding> out;
  for (std::string_view top : {"src", "tools"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || !source_file(entry.path())) continue;
      std::string from = normal(fs::relative(entry.path(), root));
      std::istringstream lines(read_file(entry.path()));
      std::string line;
      int number = 0;
      while (std::getline(lines, line)) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        std::string name = m[2];
        std::optional<std::string> why;
        if (m[1] == "<") {
          why = system_header(from, name);
        } else {
          // As the compiler looks: beside the file first, then from src/.
          fs::path beside = entry.path().parent_path() / name;
          fs::path target;
          if (fs::exists(beside)) target = beside;
          else if (fs::exists(root / "src" / name)) target = root / "src" / name;
          if (target.empty()) continue;  // generated, or a system header written with quotes
          why = native_arrow(from, normal(fs::relative(target, root)));
        }
        if (why) out.push_back({from, number, line, *why});
      }
    }
  }
  return out;
}

std::vector<Finding> scan_web(const fs::path& root) {
  static const std::regex imports(
      R"((?:\bimport|\bexport)\s[^;]*?\bfrom\s*["']([^"']+)["']|\bimport\s*["']([^"']+)["']|\bimport\s*\(\s*["']([^"']+)["']|new\s+URL\s*\(\s*["']([^"']+)["']\s*,\s*import\.meta\.url)");
  std::vector<Finding> out;
  fs::path web = root / "web";
  if (!fs::exists(web)) return out;
  for (auto it = fs::recursive_directory_iterator(web); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && (it->path().filename() == "node_modules" || it->path().filename() == "dist")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !web_file(it->path())) continue;
    std::string from = normal(fs::relative(it->path(), root));
    std::string text = read_file(it->path());
    for (auto m = std::sregex_iterator(text.begin(), text.end(), imports); m != std::sregex_iterator(); ++m) {
      std::string spec;
      for (int g = 1; g <= 4; ++g)
        if ((*m)[g].matched) spec = (*m)[g];
      // Packages are not ours; only relative and absolute specifiers name our files.
      fs::path target;
      if (starts(spec, "./") || starts(spec, "../")) target = it->path().parent_path() / spec;
      else if (starts(spec, "/")) target = web / spec.substr(1);
      else continue;
      std::string to = normal(fs::relative(target.lexically_normal(), root));
      if (auto why = web_arrow(from, to))
        out.push_back({from, line_of(text, static_cast<std::size_t>(m->position())), spec, *why});
    }
  }
  return out;
}

}  // namespace sorvik::layout
