/*
 * Checks the menu lists and command words as plain data, then drives a real tray against the fake
 * desktop on the session bus. There the menu is read back as text through the fake's control
 * calls, and its entries are clicked by the ids found in that text. Answers and clicks need this
 * thread's main loop, so the tests pump it until the expected state shows up.
 */
#include "platform/desktop/tray.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/desktop/testing_desktop.hpp"

namespace sorvik::platform {
namespace {

std::vector<std::string> labels(std::uint8_t phase) {
  std::vector<std::string> out;
  // Separators have an empty label, so a dash stands for them in the lists compared.
  for (const TrayEntry& e : tray_menu(phase)) out.push_back(e.id == kTraySeparator ? "-" : e.label);
  return out;
}

TEST(TrayMenu, ByFocusPhase) {
  const std::vector<std::string> head = {"Открыть Sorvik", "Быстрый ввод", "Снимок экрана", "-", "Открыть фокус"};
  const std::vector<std::string> tail = {"Мини-таймер поверх окон", "-", "Выйти"};
  struct Case {
    std::uint8_t phase;
    std::vector<std::string> focus;
  } cases[] = {
      {0, {"Начать фокус"}},
      {1, {"Пауза", "Завершить"}},
      {2, {"Продолжить", "Завершить"}},
      {3, {"Перерыв", "Ещё 5 минут", "Позже"}},
      {4, {"Начать следующую сессию", "Позже"}},
      {5, {"Проверить время"}},
      {255, {"Проверить время"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want = head;
    want.insert(want.end(), c.focus.begin(), c.focus.end());
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(labels(c.phase), want) << int(c.phase);
  }
  // "Проверить время" does what "Открыть фокус" does.
  EXPECT_EQ(tray_menu(7)[5], (TrayEntry{kTrayFocusOpen, "Проверить время"}));
  // The five head entries take places 0 to 4 and "Перерыв" place 5, which puts this one at 6.
  EXPECT_EQ(tray_menu(3)[6], (TrayEntry{kTrayFocusExtend, "Ещё 5 минут"}));
}

TEST(TrayMenu, FocusWords) {
  // Ids on both sides of the range are here too: 3 and 14 lie just outside 4 to 13 and give no
  // word.
  const std::pair<int, const char*> cases[] = {
      {1, ""},       {2, ""},     {3, ""},      {4, "open"},    {5, "start"},  {6, "pause"}, {7, "resume"},
      {8, "finish"}, {9, "rest"}, {10, "next"}, {11, "extend"}, {12, "later"}, {13, "mini"}, {14, ""},
  };
  for (auto [id, word] : cases) EXPECT_EQ(focus_word(id), word) << id;
}

// The dbusmenu id of the entry with this label in a layout of the fake desktop.
int entry_id(const std::string& layout, const std::string& label) {
  // Finds the label, then goes back to the nearest id before it, which relies on the layout
  // writing an entry's id ahead of its label. The 6 skips the characters of {"id": and stoi stops
  // after the digits. A missing label gives -1.
  auto at = layout.find("\"label\":\"" + label + "\"");
  if (at == std::string::npos) return -1;
  auto id = layout.rfind("{\"id\":", at);
  return std::stoi(layout.substr(id + 6));
}

class TrayOnFakeDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // No fake desktop in the run skips the test; a GTK that cannot open its display fails it.
    if (!testing::fake_desktop_program()) GTEST_SKIP() << "no fake desktop";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  std::vector<int> chosen;
  std::uint8_t phase = 0;
  Tray::Handlers handlers() {
    // The phase is read through the fixture at each call, so a test changes it by setting the
    // member and then calling `refresh_menu`.
    return {[this](int id) { chosen.push_back(id); }, [] {}, [this] { return phase; }};
  }
};

TEST_F(TrayOnFakeDesktop, MenuReadThroughDbusmenuAndClicked) {
  testing::FakeDesktop fake;
  ASSERT_TRUE(fake.ready());
  // Declared after the fake, so it is destroyed first and takes its icon down while the fake still
  // runs.
  Tray tray(handlers(), "sorvik");
  ASSERT_TRUE(tray.ensure());
  EXPECT_TRUE(tray.is_indicator());
  std::string item;
  // The item registers over the bus some time after `ensure` returns, so the fake is asked until
  // it lists one.
  ASSERT_TRUE(testing::pump_until([&] {
    item = fake.control("Items");
    return !item.empty();
  }));
  EXPECT_TRUE(tray.ensure());
  EXPECT_EQ(fake.control("Items"), item);  // never a second icon

  std::string layout;
  ASSERT_TRUE(testing::pump_until([&] {
    layout = fake.control("Menu", g_variant_new("(s)", item.c_str()));
    return layout.find("Начать фокус") != std::string::npos;
  })) << layout;
  // In the menu's order, "Открыть Sorvik" first.
  std::size_t last = 0;
  for (const char* l : {"Открыть Sorvik", "Быстрый ввод", "Снимок экрана", "Открыть фокус", "Начать фокус",
                        "Мини-таймер поверх окон", "Выйти"}) {
    std::size_t at = layout.find(std::string("\"label\":\"") + l + "\"");
    ASSERT_NE(at, std::string::npos) << l;
    // Each label must stand further on in the text than the one before, which proves the order
    // without parsing the layout.
    EXPECT_GT(at, last) << l;
    last = at;
  }
  EXPECT_EQ(layout.find("Пауза"), std::string::npos);

  // Work finished: the menu follows the phase.
  phase = 3;
  tray.refresh_menu();
  ASSERT_TRUE(testing::pump_until([&] {
    layout = fake.control("Menu", g_variant_new("(s)", item.c_str()));
    return layout.find("Перерыв") != std::string::npos;
  })) << layout;
  EXPECT_EQ(layout.find("Начать фокус"), std::string::npos);
  EXPECT_LT(layout.find("Перерыв"), layout.find("Ещё 5 минут"));
  EXPECT_LT(layout.find("Ещё 5 минут"), layout.find("Позже"));
  EXPECT_LT(layout.find("Позже"), layout.find("Мини-таймер поверх окон"));

  // Clicked in an order unlike the menu's, so the list compared at the end shows that each click
  // brought its own id.
  for (const char* l : {"Ещё 5 минут", "Открыть Sorvik", "Выйти"}) {
    int id = entry_id(layout, l);
    ASSERT_GT(id, 0) << l;
    EXPECT_EQ(fake.control("Click", g_variant_new("(si)", item.c_str(), id)), "");
  }
  // The fake's answer to a click may come before the entry's handler has run here, so the choices
  // are waited for.
  ASSERT_TRUE(testing::pump_until([&] { return chosen.size() == 3; }));
  EXPECT_EQ(chosen, (std::vector<int>{kTrayFocusExtend, kTrayOpen, kTrayQuit}));
}

TEST_F(TrayOnFakeDesktop, NoTrayHostMeansNoIcon) {
  // Connects to the bus without starting the fake, so no watcher takes its name.
  testing::FakeDesktop bus_only(false);
  ASSERT_FALSE(status_notifier_watcher_present());
  Tray tray(handlers(), "sorvik");
  // With neither watcher nor tray manager, `ensure` falls back to a status icon that nothing
  // shows, and says so with false.
  EXPECT_FALSE(tray.ensure());
  EXPECT_FALSE(tray.is_indicator());
  // The second call finds that status icon already made and must give the same answer.
  EXPECT_FALSE(tray.ensure());
}

}  // namespace
}  // namespace sorvik::platform
