/*
 * Gives answers to a responder that records them in a mailbox, then compares their kind, content
 * and number. No command is dispatched and no shell takes part.
 */
#include "commands/args.hpp"

#include <gtest/gtest.h>

#include "commands/test_shell.hpp"

namespace sorvik::commands {
namespace {

using testing::Mailbox;
using testing::Outcome;
using testing::RecordingResponder;

// box must stay declared before answer, whose initialiser uses it. Shared ownership keeps the
// outcome readable after the responder is gone.
struct Answered {
  std::shared_ptr<Mailbox> box = std::make_shared<Mailbox>();
  Answer answer{std::make_unique<RecordingResponder>(box)};
  Outcome outcome() const {
    std::lock_guard g(box->lock);
    return box->outcome;
  }
};

TEST(CommandAnswers, SuccessForms) {
  struct Row {
    void (*give)(Answer&);
    std::string json;
  };
  // The largest unsigned 64-bit number would lose digits if it passed through a double. In the
  // last text row the quotes and the newline are escaped, while Cyrillic letters and the slash
  // stay as they are.
  const Row rows[] = {
      {[](Answer& a) { a.null(); }, "null"},
      {[](Answer& a) { a.flag(true); }, "true"},
      {[](Answer& a) { a.flag(false); }, "false"},
      {[](Answer& a) { a.number(18446744073709551615u); }, "18446744073709551615"},
      {[](Answer& a) { a.number(0); }, "0"},
      {[](Answer& a) { a.text("tray"); }, "\"tray\""},
      {[](Answer& a) { a.text("\"Ок\"\n</script>"); }, R"("\"Ок\"\n</script>")"},
      {[](Answer& a) {
         // The keys go in as b, a and must come out as a, b; the array keeps its order.
         a.value(json::Value(json::Object{{"b", 1}, {"a", json::Array{true, nullptr}}}));
       },
       R"({"a":[true,null],"b":1})"},
  };
  for (const Row& r : rows) {
    // Each row needs a fresh pair, because the first answer uses up the responder.
    Answered a;
    r.give(a.answer);
    EXPECT_EQ(a.outcome().kind, Outcome::Kind::json);
    EXPECT_EQ(a.outcome().text, r.json);
  }
}

TEST(CommandAnswers, BytesAndRefusalsAreCarriedUnchanged) {
  Answered b;
  // 0 and 255 would not survive handling as a C string or as UTF-8 text.
  b.answer.bytes({0, 1, 255});
  EXPECT_EQ(b.outcome().kind, Outcome::Kind::bytes);
  EXPECT_EQ(b.outcome().bytes, (host::Bytes{0, 1, 255}));

  Answered r;
  r.answer.refuse("Нет доступа к уведомлениям");
  EXPECT_EQ(r.outcome().kind, Outcome::Kind::refused);
  EXPECT_EQ(r.outcome().text, "Нет доступа к уведомлениям");
}

TEST(CommandAnswers, OnlyTheFirstAnswerIsSent) {
  Answered a;
  a.answer.null();
  // null() has already taken the responder, so this call and the next change nothing.
  a.answer.refuse("later");
  a.answer.flag(true);
  EXPECT_TRUE(a.answer.answered());
  EXPECT_EQ(a.outcome().answers, 1);
  EXPECT_EQ(a.outcome().text, "null");
}

}  // namespace
}  // namespace sorvik::commands
