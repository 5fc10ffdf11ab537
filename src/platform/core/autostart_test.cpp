/*
 * Checks the autostart functions bottom up: quoting one Exec= argument, naming the status of a
 * value, reading the entry, then the two settings commands against real files. The command tests
 * share a fixture that points an AutostartPlace into a temporary folder, so the user's own log-on
 * entry is not touched. Each change passes the status it expects to find, so the calls within a
 * test depend on what the earlier ones left on disk. Refusal texts are compared in full, while
 * system errors are matched only by their error number.
 */
#include "platform/core/autostart.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/testing_folder.hpp"

namespace sorvik::platform {
namespace {

namespace fs = std::filesystem;

// The refusal for a stale expectation: the entry's status is no longer the one the caller passed.
const std::string kChanged = "Настройка изменилась. Откройте настройки заново.";

// Spaces, both quotes, a percent sign and the other characters the quoting rule reserves.
const fs::path kProgram = "/opt/Мои программы/it's \"so\" 100% $HOME `x` a\\b/sorvik";
const std::string kCommand = R"("/opt/Мои программы/it's \\"so\\" 100%% \\$HOME \\`x\\` a\\\\b/sorvik")";

// A file that can't be opened reads as empty text, so comparing with a non-empty expectation also
// proves that the file exists.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The stream is a temporary, closed at the end of its statement,
// so the text is on disk before the caller reads it back.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The exact text set_startup must write, compared byte for byte: a change in key order or line
// ends there has to be made here too.
std::string entry_with(const std::string& exec) {
  return "[Desktop Entry]\nType=Application\nName=Sorvik\nExec=" + exec +
         "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

// Reserved characters that double quotes already cover, such as ; | & and the apostrophe, pass
// unchanged. Line breaks, tabs and DEL give no value at all, and startup_command_line turns that
// into an error.
TEST(Autostart, QuotesOneExecArgument) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"/usr/bin/sorvik", R"("/usr/bin/sorvik")"},
      {"/a b/c", R"("/a b/c")"},
      {"/a\"b", R"("/a\\"b")"},
      {"/a'b", R"("/a'b")"},
      {"/100%/x", R"("/100%%/x")"},
      {"/$x", R"("/\\$x")"},
      {"/`x`", R"("/\\`x\\`")"},
      {"/a\\b", R"("/a\\\\b")"},
      {"/a;b|c&d<e>f~g*h?i#j(k)l", R"("/a;b|c&d<e>f~g*h?i#j(k)l")"},
      {"/a\nb", std::nullopt},
      {"/a\tb", std::nullopt},
      {"/a\x7f", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_exec_argument(c.in), c.out) << c.in;
  EXPECT_EQ(startup_command_line(kProgram).value(), kCommand);
  auto bad = startup_command_line("/opt/\xff/sorvik");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "Не удалось прочитать путь к Sorvik.");
  EXPECT_FALSE(startup_command_line("/opt/a\nb").has_value());
}

// The whole value has to match: one extra space, before --tray or at the end, makes it "other". An
// empty value is "other" too, since an entry exists, while no value is "off".
TEST(Autostart, StatusOfAValue) {
  struct Case {
    std::optional<std::string> value;
    const char* status;
  } cases[] = {
      {std::nullopt, "off"},
      {kCommand, "on"},
      {kCommand + " --tray", "tray"},
      {kCommand + "  --tray", "other"},
      {kCommand + " ", "other"},
      {kProgram.string(), "other"},  // unquoted
      {"", "other"},
      // ASCII letters compared without regard to case, every other character as it is.
      {kCommand + " --Tray", "tray"},
      {kCommand + " --TRAY", "tray"},
      {R"("/OPT/Мои программы/IT'S \\"SO\\" 100%% \\$home \\`X\\` A\\\\B/SORVIK")", "on"},
      {R"("/OPT/Мои программы/IT'S \\"SO\\" 100%% \\$home \\`X\\` A\\\\B/SORVIK" --tray)", "tray"},
      {R"("/opt/МОИ программы/it's \\"so\\" 100%% \\$HOME \\`x\\` a\\\\b/sorvik")", "other"},
      {kCommand + " --trax", "other"},
  };
  for (const Case& c : cases) EXPECT_EQ(startup_status_of(c.value, kCommand), c.status) << c.value.value_or("none");
}

// Covers what the reader must tell apart: Hidden=true hides the command, Hidden=false doesn't, and
// only Exec= under [Desktop Entry] counts, even when another group comes first.
TEST(Autostart, ReadsTheEntry) {
  TempFolder home;
  fs::path entry = home / "autostart" / "sorvik.desktop";
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::optional<std::string> value;
  } cases[] = {
      {"no entry", std::nullopt, std::nullopt},
      {"ours", entry_with(kCommand), kCommand},
      {"switched off", "[Desktop Entry]\nExec=" + kCommand + "\nHidden=true\n", std::nullopt},
      {"Hidden=false", "[Desktop Entry]\nHidden=false\nExec=" + kCommand + "\n", kCommand},
      {"spaces round the sign", "[Desktop Entry]\nExec = " + kCommand + "\n", kCommand},
      {"no Exec", "[Desktop Entry]\nName=Sorvik\n", ""},
      {"Exec of another group", "[Desktop Action x]\nExec=" + kCommand + "\n[Desktop Entry]\nExec=other\n", "other"},
      {"comments and a localised name", "# mine\n[Desktop Entry]\nName[ru]=Сорвик\nExec=" + kCommand + "\n", kCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without an entry, so the text of the case before can't leak into one that
    // writes none. Removing a missing file is not an error.
    fs::remove(entry);
    if (c.text) write_file(entry, *c.text);
    auto r = read_startup_value(entry);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, c.value);
  }
  // A missing folder is no entry; a folder in the entry's place is the system's error.
  EXPECT_EQ(read_startup_value(home / "nowhere" / "sorvik.desktop").value(), std::nullopt);
  // The last case left a file here, and create_directories can't make a folder over it. Reading a
  // folder then gives error 21, EISDIR.
  fs::remove(entry);
  fs::create_directories(entry);
  auto r = read_startup_value(entry);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("(os error 21)"), std::string::npos) << r.error();
}

class AutostartCommands : public ::testing::Test {
 protected:
  TempFolder home;
  AutostartPlace place{home / "config" / "autostart" / "sorvik.desktop", kProgram};

  // The prefix keeps a failed read from passing for one of the four status words.
  std::string status() {
    auto r = startup_status("main", place);
    return r ? *r : "error: " + r.error();
  }
  std::string set(std::string_view mode, std::string_view expected) {
    auto r = set_startup("main", mode, expected, place);
    return r ? "ok" : r.error();
  }
  // Needs the autostart folder to exist, or the iterator throws, so it is called only after a
  // successful write.
  std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(place.entry.parent_path())) names.push_back(e.path().filename());
    return names;
  }
};

// Walks through the changes between "off", "on" and "tray", passing each time the status the step
// before left behind. Asking for the current mode succeeds as well, and "off" with no entry
// creates none.
TEST_F(AutostartCommands, EveryTransition) {
  EXPECT_EQ(status(), "off");
  EXPECT_EQ(set("off", "off"), "ok");
  EXPECT_FALSE(fs::exists(place.entry));

  EXPECT_EQ(set("tray", "off"), "ok");
  EXPECT_EQ(read_file(place.entry), entry_with(kCommand + " --tray"));
  EXPECT_EQ(status(), "tray");
  EXPECT_EQ(folder_names(), std::vector<std::string>{"sorvik.desktop"});  // no temporary file left

  EXPECT_EQ(set("on", "tray"), "ok");
  EXPECT_EQ(read_file(place.entry), entry_with(kCommand));
  EXPECT_EQ(status(), "on");
  EXPECT_EQ(set("on", "on"), "ok");
  EXPECT_EQ(status(), "on");

  EXPECT_EQ(set("off", "on"), "ok");
  EXPECT_FALSE(fs::exists(place.entry));
  EXPECT_EQ(set("on", "off"), "ok");
  EXPECT_EQ(set("tray", "on"), "ok");
  EXPECT_EQ(set("off", "tray"), "ok");
  EXPECT_EQ(status(), "off");
}

// Here the expectation "other" is true, yet "off" is still refused, so switching off doesn't
// delete an entry that starts another program. "on" may replace it.
TEST_F(AutostartCommands, AnotherProgramsEntry) {
  std::string theirs = entry_with("\"/usr/bin/other\" --tray");
  write_file(place.entry, theirs);
  EXPECT_EQ(status(), "other");
  EXPECT_EQ(set("off", "other"), kChanged);
  EXPECT_EQ(read_file(place.entry), theirs);
  EXPECT_EQ(set("on", "other"), "ok");
  EXPECT_EQ(read_file(place.entry), entry_with(kCommand));
}

// A hidden entry already counts as "off", so "off" leaves its bytes alone. Switching on writes the
// entry afresh, which drops the Hidden line.
TEST_F(AutostartCommands, SwitchedOffEntryReadsOffAndIsReplacedWhenSwitchedOn) {
  std::string hidden = "[Desktop Entry]\nExec=" + kCommand + "\nHidden=true\n";
  write_file(place.entry, hidden);
  EXPECT_EQ(status(), "off");
  EXPECT_EQ(set("off", "off"), "ok");
  EXPECT_EQ(read_file(place.entry), hidden);
  EXPECT_EQ(set("tray", "off"), "ok");
  EXPECT_EQ(read_file(place.entry), entry_with(kCommand + " --tray"));
}

// The entry is "on" throughout. The window is checked first, then the expectation, then the mode:
// "On" with the stale "off" reports the change, and only with the correct "on" the unknown mode.
TEST_F(AutostartCommands, Refusals) {
  EXPECT_EQ(set("on", "off"), "ok");
  struct Case {
    const char* window;
    const char* mode;
    const char* expected;
    std::string text;
  } cases[] = {
      {"quick", "on", "on", "Нет доступа к данным"},
      {"main", "on", "off", kChanged},  // the page believes "off" but the entry is "on"
      {"main", "On", "off", kChanged},  // a wrong expectation is told first
      {"main", "On", "on", "Неизвестный режим автозапуска."},
      {"main", "", "on", "Неизвестный режим автозапуска."},
  };
  for (const Case& c : cases) {
    auto r = set_startup(c.window, c.mode, c.expected, place);
    ASSERT_FALSE(r.has_value()) << c.mode;
    EXPECT_EQ(r.error(), c.text) << c.mode;
  }
  // None of the refused calls may have altered the entry.
  EXPECT_EQ(read_file(place.entry), entry_with(kCommand));
  auto s = startup_status("focus-mini", place);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error(), "Нет доступа к данным");
}

// The limit is 260 UTF-16 units for the whole command, quotes and " --tray" included. A path of
// 258 units fits exactly with its two quotes, but the 7 units of " --tray" make 267. A path of 251
// gives 251 + 2 + 7 = 260 and fits again.
TEST_F(AutostartCommands, LongestPath) {
  const std::string longer = "Для автозапуска перенесите Sorvik в папку с более коротким путём.";
  auto path_of = [](std::size_t units) { return fs::path("/" + std::string(units - 1, 'a')); };
  place.program = path_of(258);  // 260 units quoted
  EXPECT_EQ(set("on", "off"), "ok");
  EXPECT_EQ(set("tray", "on"), longer);
  // The refusal for length came before any write, so the earlier entry still stands.
  EXPECT_EQ(status(), "on");
  place.program = path_of(251);
  EXPECT_EQ(set("tray", "off"), kChanged);  // another path: the entry is no longer ours
  EXPECT_EQ(set("tray", "other"), "ok");
  // A letter outside the Basic Multilingual Plane counts twice.
  place.program = "/" + std::string(253, 'a') + "\xF0\x9F\x90\xB8";  // 254 + 2 units, 258 quoted
  EXPECT_EQ(set("on", "other"), "ok");
  // 257 + 2 units and two quotes make 261. Counting the last letter once would give 260 and
  // wrongly pass.
  place.program = "/" + std::string(256, 'a') + "\xF0\x9F\x90\xB8";  // 261 quoted
  EXPECT_EQ(set("on", "other"), longer);
}

// A regular file in the middle of the path gives error 20, ENOTDIR. Reading takes that as no
// entry, while writing has to report it.
TEST_F(AutostartCommands, FolderThatCannotBeMade) {
  write_file(home / "config", "a file where the folder belongs");
  EXPECT_EQ(status(), "off");
  std::string r = set("on", "off");
  EXPECT_NE(r.find("(os error 20)"), std::string::npos) << r;
}

}  // namespace
}  // namespace sorvik::platform
