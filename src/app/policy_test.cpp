/*
 * Pins the exact policy and refusal texts, and goes through tables of windows, addresses and
 * callers to fix who may do what. The tables hold the refused cases beside the allowed ones, so
 * loosening a check shows up as a failed row.
 */
#include "app/policy.hpp"

#include <gtest/gtest.h>

namespace sorvik::app {
namespace {

TEST(Policy, ContentSecurityPolicyText) {
  EXPECT_EQ(content_security_policy({}),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' ipc: ipc://localhost");
  // Given out of order on purpose. The expected text has 'A' before 'a' because the sort compares
  // bytes, where capitals come first.
  const std::string_view hashes[] = {"'sha256-b'", "'sha256-A'", "'sha256-a'"};
  EXPECT_EQ(content_security_policy(hashes),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' ipc: ipc://localhost; script-src 'self' 'sha256-A' 'sha256-a' 'sha256-b'");
}

TEST(Policy, ShellOperations) {
  struct Case {
    ShellOp op;
    // One character per window, in the order of the labels array; a dot means refused and the
    // letters are only for reading. "...QS" thus allows quick and shot-1 and refuses the first
    // three.
    const char* allowed;  // main, focus-mini, kest-preview, quick, shot-1
  };
  const Case cases[] = {
      {ShellOp::listen, "MFKQS"},
      {ShellOp::unlisten, "MFKQS"},
      {ShellOp::destroy, "M...S"},
      {ShellOp::drag, "...QS"},
  };
  const char* labels[] = {"main", "focus-mini", "kest-preview", "quick", "shot-1"};
  for (const auto& c : cases) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shell_op_allowed(c.op, labels[i]), c.allowed[i] != '.') << labels[i];
    // A label of no known kind is refused for every operation, even listening, which all five
    // windows above may do. "shot" without its number is such a label.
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
  // Has the label and address of the main window, so only its origin can be the cause of a
  // refusal.
  Caller foreign{"main", "sorvik://localhost/index.html", "null"};
  // The opposite case: address and origin are right, but the web view belongs to no window.
  Caller stranger{std::nullopt, "sorvik://localhost/index.html", "sorvik://localhost"};
  struct Case {
    const char* command;
    const Caller* caller;
    std::optional<std::string> want;
  };
  // Names are matched exactly, with case and spaces kept. "storage " is not found, and its message
  // shows two spaces because the name is repeated as given. The foreign caller gets the page
  // refusal even for a command that doesn't exist.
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
