/*
 * Drives deliver_reminder_notice with two fake callbacks that log each call and then accept or
 * refuse as the flags say. Every case starts with a fresh Shown, so the two lists show which
 * channel was tried and the returned Result shows whose answer won.
 */
#include "storage/occurrence/notice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sorvik::storage {
namespace {

struct Shown {
  std::vector<std::string> popups, notices;
};

// The popup accepts when `popup_ready`; the system notice fails when `notice_fails`.
Result<void> deliver(const ReminderNotice& n, Shown& shown, bool popup_ready, bool notice_fails) {
  return deliver_reminder_notice(
      n,
      [&](const std::string& payload) -> Result<void> {
        shown.popups.push_back(payload);
        if (!popup_ready) return sorvik::unexpected(std::string("Окно напоминания не готово"));
        return {};
      },
      [&](const std::string& title, const std::string& text, const std::string&) -> Result<void> {
        // Title and text are logged as one string, "Sorvik|Позвонить маме" for example; the
        // options argument is not recorded, so no case here checks it.
        shown.notices.push_back(title + "|" + text);
        if (notice_fails) return sorvik::unexpected(std::string("уведомление не принято"));
        return {};
      });
}

TEST(DeliverReminderNotice, PopupFirstThenSystemNotice) {
  ReminderNotice with_popup{"Sorvik", "Позвонить маме", "{}", std::string(R"({"id":"r"})")};
  ReminderNotice plain{"Sorvik", "Витамины", "{}", std::nullopt};
  {
    Shown s;
    EXPECT_TRUE(deliver(with_popup, s, true, false).has_value());
    EXPECT_EQ(s.popups.size(), 1u);
    EXPECT_TRUE(s.notices.empty());
  }
  {
    Shown s;  // a refusing popup's text is dropped; the notice answers
    EXPECT_TRUE(deliver(with_popup, s, false, false).has_value());
    EXPECT_EQ(s.notices, std::vector<std::string>{"Sorvik|Позвонить маме"});
  }
  {
    Shown s;
    auto r = deliver(with_popup, s, false, true);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "уведомление не принято");
  }
  {
    Shown s;
    // popup_ready is true here, yet the popup is not called, because the missing payload alone
    // sends the reminder to the system notice.
    EXPECT_TRUE(deliver(plain, s, true, false).has_value());
    EXPECT_TRUE(s.popups.empty());
    EXPECT_EQ(s.notices.size(), 1u);
  }
}

}  // namespace
}  // namespace sorvik::storage
