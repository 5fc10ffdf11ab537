/*
 * Tests a command whose answer comes after dispatch has returned. A fake clipboard stores the
 * callback, and the test calls it later with files or an error, then reads the mailbox the
 * responder wrote to. Refusals that need no clipboard answer are checked as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "commands/dispatch.hpp"
#include "commands/test_shell.hpp"

namespace sorvik::commands {
namespace {

using testing::Mailbox;
using testing::Outcome;
using testing::RecordingResponder;
using testing::TestShell;

// Holds the request until the test answers it, as the toolkit answers later.
class HeldClipboard final : public host::Clipboard {
 public:
  // Overwrites an earlier callback, so a test must answer one request before sending the next.
  void read_files(std::function<void(Result<std::vector<host::ClipboardFile>>)> done) override {
    ++reads;
    pending = std::move(done);
  }
  std::function<void(Result<std::vector<host::ClipboardFile>>)> pending;
  int reads = 0;
};

struct Call {
  std::shared_ptr<Mailbox> box = std::make_shared<Mailbox>();
  bool taken = false;
};

// The invocation dies on return, so a late answer depends on the command having taken the
// responder out of it. A window of nullopt stands for a web view that is no window's.
Call send(TestShell& shell, std::optional<std::string> window) {
  Call c;
  host::Invocation call;
  call.name = "clipboard_files";
  call.payload = json::Value(json::Object{});
  call.window = std::move(window);
  call.responder = std::make_unique<RecordingResponder>(c.box);
  call.shell = &shell;
  c.taken = dispatch_command(call);
  return c;
}

TEST(ClipboardFiles, AnswersTheFilesAsBase64Records) {
  TestShell shell;
  HeldClipboard clipboard;
  shell.clipboard_service = &clipboard;
  struct Case {
    std::vector<host::ClipboardFile> files;
    const char* json;
  };
  // The four bytes 89 50 4E 47 encode as "iVBO" for the first three and "Rw==" for the last,
  // padded. An empty file keeps its record with empty data, and quotes in a name are escaped.
  const Case cases[] = {
      {{}, "[]"},
      {{{"image.png", "image/png", {0x89, 'P', 'N', 'G'}}},
       R"([{"data":"iVBORw==","mime":"image/png","name":"image.png"}])"},
      {{{"отчёт \"1\".txt", "text/plain", {'a', 'b', 'c'}}, {"empty", "application/octet-stream", {}}},
       R"([{"data":"YWJj","mime":"text/plain","name":"отчёт \"1\".txt"},)"
       R"({"data":"","mime":"application/octet-stream","name":"empty"}])"},
  };
  for (const Case& c : cases) {
    Call call = send(shell, "quick");
    ASSERT_TRUE(call.taken);
    // Checked without waiting, so the command must reach the clipboard before dispatch returns.
    ASSERT_TRUE(clipboard.pending);
    {
      // The scope releases the mailbox before the callback below answers into it.
      std::lock_guard g(call.box->lock);
      EXPECT_EQ(call.box->outcome.kind, Outcome::Kind::none);  // nothing until the clipboard answers
    }
    // exchange empties pending before the call, so the check in the next round can only pass on a
    // new request.
    std::exchange(clipboard.pending, nullptr)(c.files);
    Outcome o = call.box->wait();
    EXPECT_EQ(o.kind, Outcome::Kind::json);
    EXPECT_EQ(o.text, c.json);
    EXPECT_EQ(o.answers, 1);
  }
}

TEST(ClipboardFiles, RefusalsCarryTheirText) {
  TestShell shell;
  // The headless shell has no clipboard.
  Outcome o = send(shell, "main").box->wait();
  EXPECT_EQ(o.kind, Outcome::Kind::refused);
  EXPECT_EQ(o.text, "Буфер обмена недоступен");

  HeldClipboard clipboard;
  shell.clipboard_service = &clipboard;
  Call call = send(shell, "main");
  // The clipboard's error text must arrive as the refusal, unchanged.
  std::exchange(clipboard.pending, nullptr)(unexpected(std::string("big.bin — файл больше 20 МБ.")));
  o = call.box->wait();
  EXPECT_EQ(o.kind, Outcome::Kind::refused);
  EXPECT_EQ(o.text, "big.bin — файл больше 20 МБ.");

  // A web view that is no window's is refused before the clipboard is asked.
  o = send(shell, std::nullopt).box->wait();
  EXPECT_EQ(o.text, "current webview is not a WebviewWindow");
  // Only the second call reached this clipboard: the first ran before it was installed, and the
  // last was refused for its missing window.
  EXPECT_EQ(clipboard.reads, 1);
}

}  // namespace
}  // namespace sorvik::commands
