/*
 * Checks the cutting and escaping of texts on fixed inputs, and the sending on a session bus
 * without and with a notification service. The sending tests need the fake desktop, whose record
 * of received notices shows what really arrived.
 */
#include "platform/desktop/notices.hpp"

#include <gtest/gtest.h>

#include "platform/desktop/testing_desktop.hpp"

namespace sorvik::platform {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(FitUtf16Field, KeepsAllButTheTerminator) {
  const std::string frog = "\xF0\x9F\x90\xB8";  // two units
  // Zero bytes inside an input need the explicit length, since a string built from the bare
  // literal would end at the first one. In the field of 4 units, a, b and c take three and the
  // terminator the last, so the zeros must have cost nothing.
  struct Case {
    const char* what;
    std::string in;
    std::size_t field;
    std::string out;
  } cases[] = {
      {"70 letters in a title", repeat("a", 70), 64, repeat("a", 63)},
      {"exactly 63", repeat("a", 63), 64, repeat("a", 63)},
      {"Cyrillic counts one unit a letter", repeat("ж", 300), 256, repeat("ж", 255)},
      {"a pair that would end at unit 255", repeat("a", 254) + frog + "b", 256, repeat("a", 254)},
      {"a pair that fits", repeat("a", 253) + frog + "b", 256, repeat("a", 253) + frog},
      {"U+0000 left out", std::string("a\0b\0c", 5), 64, "abc"},
      {"U+0000 takes no room", std::string("a\0\0\0b", 5) + repeat("c", 70), 4, "abc"},
      {"a broken byte", "a\xFFz", 64, "a\xEF\xBF\xBDz"},
      {"empty", "", 64, ""},
      {"a field of one unit holds nothing", "a", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_utf16_field(c.in, c.field), c.out) << c.what;
}

TEST(EscapeNoticeMarkup, AmpersandAndLessThan) {
  EXPECT_EQ(escape_notice_markup("a < b & c > d"), "a &lt; b &amp; c > d");
  EXPECT_EQ(escape_notice_markup("<b>&amp;</b>"), "&lt;b>&amp;amp;&lt;/b>");
  EXPECT_EQ(escape_notice_markup("Отчёт"), "Отчёт");
}

TEST(DesktopNotice, NoServiceRefuses) {
  if (!testing::fake_desktop_program()) GTEST_SKIP() << "no session bus of our own";
  testing::FakeDesktop bus_only(false);
  // With a service already on the bus, the refusal below would fail for the wrong reason.
  ASSERT_FALSE(bus_only.has_owner("org.freedesktop.Notifications"));
  EXPECT_FALSE(send_desktop_notice({"Sorvik", "текст", true}));
}

TEST(DesktopNotice, ReachesTheServiceShortenedAndEscaped) {
  testing::FakeDesktop fake;
  SORVIK_NEEDS_FAKE_DESKTOP(fake);
  std::string title = repeat("Т", 70);
  ASSERT_TRUE(send_desktop_notice({title, "Отчёт <срочно> & важно\nРабота", true}));
  ASSERT_TRUE(send_desktop_notice({"Sorvik · Проверка уведомлений", "со звуком", false}));
  std::string notices;
  // Sending only queues a notice, so its arrival has to be waited for. Notices are shown in order:
  // once the second is there, the first has been handled too.
  ASSERT_TRUE(testing::pump_until([&] {
    notices = fake.control("Notifications");
    return notices.find("со звуком") != std::string::npos;
  }));
  EXPECT_NE(notices.find(R"("app":"Sorvik","summary":")" + repeat("Т", 63) +
                         R"(","body":"Отчёт &lt;срочно> &amp; важно\nРабота")"),
            std::string::npos)
      << notices;
  // Each notice's hints follow its texts.
  auto quiet = notices.find(R"("suppress-sound":"true")");
  auto second = notices.find(R"("summary":"Sorvik · Проверка уведомлений","body":"со звуком")");
  auto loud = notices.find(R"("suppress-sound":"false")");
  ASSERT_NE(quiet, std::string::npos) << notices;
  ASSERT_NE(second, std::string::npos) << notices;
  ASSERT_NE(loud, std::string::npos) << notices;
  // The quiet hint stands before the second notice, so it belongs to the first, and the loud one
  // to the second.
  EXPECT_LT(quiet, second);
  EXPECT_LT(second, loud);
}

}  // namespace
}  // namespace sorvik::platform
