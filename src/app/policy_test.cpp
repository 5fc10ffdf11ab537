#include "app/policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace sorvik::app {
namespace {

TEST(Policy, ContentSecurityPolicyText) {
  EXPECT_EQ(content_security_policy({}),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' ipc: ipc://localhost");
  const std::string_view hashes[] = {"'sha256-b'", "'sha256-A'", "'sha256-a'"};
  EXPECT_EQ(content_security_policy(hashes),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' ipc: ipc://localhost; script-src 'self' 'sha256-A' 'sha256-a' 'sha256-b'");
}

// The grant table, one column per window pattern: main, focus-mini, kest-preview, quick, shot-*.
const std::map<std::string, std::string> kGrants = {
    {"calendar_notice", "M...."}, {"calendars", "M...."},      {"care_available", "M...."},
    {"focus_control", "MF..."},   {"focus_finished", "M...."}, {"focus_sleep", "M...."},
    {"focus_snapshot", ".F..."},  {"focus_sync", "M...."},     {"hide_to_tray", "M...."},
    {"listen_sound", "M...."},    {"open_note_link", "M...."}, {"preview_open", "..K.."},
    {"preview_ready", "..K.."},   {"preview_send", "M...."},   {"preview_visible", "..K.."},
    {"quick_config", "M...."},    {"quick_hide", "...Q."},     {"quick_message", "M..Q."},
    {"quick_show", "M...."},      {"set_startup", "M...."},    {"shot_config", "M...."},
    {"shot_copy", "....S"},       {"shot_frame", "....S"},     {"shot_message", "M...S"},
    {"shot_present", "....S"},    {"shot_save", "....S"},      {"shot_start", "M...."},
    {"startup_status", "M...."},  {"storage", "M...."},        {"test_notification", "M...."},
    {"watch_focus", "M...."},
};

TEST(Policy, EveryLabelAgainstEveryCommand) {
  ASSERT_EQ(command_names().size(), 31u);
  ASSERT_EQ(kGrants.size(), 31u);
  struct Label {
    const char* label;
    int column;  // -1: no right anywhere
  };
  const Label labels[] = {
      {"main", 0},  {"focus-mini", 1}, {"kest-preview", 2}, {"quick", 3},  {"shot-1", 4},   {"shot-abc", 4},
      {"shot-", 4}, {"shot", -1},      {"Main", -1},        {"main ", -1}, {"shot_1", -1}, {"other", -1},
      {"", -1},
  };
  for (auto name : command_names()) {
    auto grant = kGrants.find(std::string(name));
    ASSERT_NE(grant, kGrants.end()) << name;
    for (const auto& l : labels) {
      bool want = l.column >= 0 && grant->second[static_cast<std::size_t>(l.column)] != '.';
      EXPECT_EQ(command_allowed(name, l.label), want) << name << " from " << l.label;
    }
  }
}

TEST(Policy, ShellOperations) {
  struct Case {
    ShellOp op;
    const char* allowed;  // main, focus-mini, kest-preview, quick, shot-1
  };
  const Case cases[] = {
      {ShellOp::listen, "MFKQS"}, {ShellOp::unlisten, "MFKQS"}, {ShellOp::destroy, "M...S"}, {ShellOp::drag, "...QS"},
  };
  const char* labels[] = {"main", "focus-mini", "kest-preview", "quick", "shot-1"};
  for (const auto& c : cases) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shell_op_allowed(c.op, labels[i]), c.allowed[i] != '.') << labels[i];
    EXPECT_FALSE(shell_op_allowed(c.op, "shot"));
    EXPECT_FALSE(shell_op_allowed(c.op, "other"));
  }
}

TEST(Policy, OnlyOurOwnPagesAreLocal) {
  struct Case {
    const char* uri;
    const char* origin;  // null: no Origin header
    bool want;
  };
  const Case cases[] = {
      {"sorvik://localhost/index.html", "sorvik://localhost", true},
      {"sorvik://localhost/board", "sorvik://localhost", true},
      {"sorvik://localhost/index.html", "null", false},  // an opaque frame inside our page
      {"sorvik://localhost/index.html", "http://evil.example", false},
      {"sorvik://localhost/index.html", nullptr, false},
      {"sorvik://localhost/index.html", "sorvik://localhost/", false},
      {"sorvik://localhost.evil/index.html", "sorvik://localhost", false},
      {"sorvik://evil/index.html", "sorvik://localhost", false},
      {"http://localhost/index.html", "sorvik://localhost", false},
      {"sorvik://localhost", "sorvik://localhost", false},
      {"", "sorvik://localhost", false},
  };
  for (const auto& c : cases) {
    auto origin = c.origin ? std::optional<std::string_view>(c.origin) : std::nullopt;
    EXPECT_EQ(is_local_page(c.uri, origin), c.want) << c.uri << " " << (c.origin ? c.origin : "-");
  }
}

TEST(Policy, RefusalsBeforeAnyCommandRuns) {
  Caller main{"main", "sorvik://localhost/index.html", "sorvik://localhost"};
  Caller shot{"shot-3", "sorvik://localhost/index.html", "sorvik://localhost"};
  Caller quick{"quick", "sorvik://localhost/index.html", "sorvik://localhost"};
  Caller foreign{"main", "sorvik://localhost/index.html", "null"};
  Caller stranger{std::nullopt, "sorvik://localhost/index.html", "sorvik://localhost"};
  struct Case {
    const char* command;
    const Caller* caller;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"storage", &main, std::nullopt},
      {"shot_save", &shot, std::nullopt},
      {"shot_save", &main, "Command shot_save not allowed on window main"},
      {"quick_message", &quick, std::nullopt},
      {"storage", &quick, "Command storage not allowed on window quick"},
      {"Storage", &main, "Command Storage not found"},
      {"storage ", &main, "Command storage  not found"},
      {"storage", &foreign, "Command storage not allowed on this page"},
      {"no_such", &foreign, "Command no_such not allowed on this page"},
      {"storage", &stranger, "Command storage not allowed on this page"},
  };
  for (const auto& c : cases) EXPECT_EQ(refuse_command(c.command, *c.caller), c.want) << c.command;
  EXPECT_EQ(refuse_shell_op(ShellOp::drag, "__shell/drag", main), "Command __shell/drag not allowed on window main");
  EXPECT_EQ(refuse_shell_op(ShellOp::drag, "__shell/drag", quick), std::nullopt);
  EXPECT_EQ(refuse_shell_op(ShellOp::listen, "__shell/listen", foreign),
            "Command __shell/listen not allowed on this page");
}

}  // namespace
}  // namespace sorvik::app
