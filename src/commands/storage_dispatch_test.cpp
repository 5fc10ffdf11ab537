/*
 * Checks the path of a storage request from JSON text to answer. The first tests decode requests
 * alone, covering fields, error texts and the wiping of passwords. The others use the Dispatcher
 * fixture, whose send() decodes a text and passes it to handle_storage_request with a real store
 * in a temporary folder. The slot lives as long as one test, so the requests in a test build on
 * each other, and some tests reset parts of the slot to imitate a new process start. The counter
 * shown records how often the main window was asked for.
 */
#include "commands/storage_dispatch.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/testing_folder.hpp"
#include "records/json.hpp"

namespace sorvik::commands {
namespace {

namespace fs = std::filesystem;

// The smallest workspace these tests need: one board with one column and no items. Only
// closeToTray varies, so it also tells two saved workspaces apart.
std::string workspace_json(bool close_to_tray) {
  return std::string(R"({"version":1,"current":0,"design":{"light":false,"compact":false,"covers":true,)"
                     R"("key":"#8062ee","hidden":false,"closeToTray":)") +
         (close_to_tray ? "true" : "false") +
         R"(},"boards":[{"id":"b1","name":"Доска","symbol":"board","fav":false,)"
         R"("cols":[{"name":"Сделать","color":"","stage":"todo","collapsed":false}],"items":[]}],)"
         R"("personal":{"start":"board","inbox":[],"notes":[],"days":{},"sessions":[]},"reminders":[]})";
}

// Reports a text that fails to parse or decode together with the text itself, which identifies the
// case when the call sits in a loop.
StorageRequest decode(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(static_cast<bool>(v)) << text;
  auto r = read_storage_request(*v);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
  return std::move(*r);
}

// Gives "ok" for a request that decodes, so a refusal that fails to happen shows up as a plain
// text mismatch.
std::string decode_error(const std::string& text) {
  auto v = json::parse(text);
  auto r = read_storage_request(*v);
  return r ? "ok" : r.error();
}

TEST(StorageRequestDecoding, VariantsAndTheirFields) {
  // Info is the first alternative of the variant. Its wrongly typed name and password do no harm,
  // because Info has no such fields.
  EXPECT_EQ(decode(R"({"type":"info","name":5,"password":[]})").index(), 0u) << "further keys are not read";
  auto inspect = std::get<request::Inspect>(decode(R"({"type":"inspect","name":"a"})"));
  EXPECT_EQ(inspect.name, "a");
  EXPECT_FALSE(inspect.password.has_value());
  // An explicit null counts the same as a missing password.
  EXPECT_FALSE(std::get<request::Inspect>(decode(R"({"type":"inspect","name":"a","password":null})")).password);
  auto with = std::get<request::Restore>(decode(R"({"type":"restore","name":"a","password":"секрет"})"));
  EXPECT_EQ(with.password->view(), "секрет");
  // An empty list must stay different from no list: it selects the password change that also
  // handles copies and answers with a number.
  auto empty = std::get<request::ChangePassword>(
      decode(R"({"type":"changePassword","copies":[],"current":"a","password":"b"})"));
  ASSERT_TRUE(empty.copies.has_value());
  EXPECT_TRUE(empty.copies->empty());
  for (const char* absent : {R"({"type":"changePassword","current":"a","password":"b"})",
                             R"({"type":"changePassword","copies":null,"current":"a","password":"b"})"})
    EXPECT_FALSE(std::get<request::ChangePassword>(decode(absent)).copies.has_value()) << absent;
  auto sw = std::get<request::Switch>(decode(R"({"type":"switch","existing":true,"copy":false})"));
  EXPECT_TRUE(sw.existing);
  EXPECT_FALSE(sw.copy);
  EXPECT_FALSE(sw.password.has_value());

  // The wrong element is the second one, so the reader has already taken a password from the list
  // when it refuses.
  EXPECT_EQ(decode_error(R"({"type":"changePassword","copies":["a",1],"current":"a","password":"b"})"),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(decode_error(R"({"type":"unlock","password":5})"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(decode_error(R"({"type":"backup"})"), "missing field `kind`");
  // The missing field belongs to the workspace, not to the request: errors of nested records come
  // through unchanged.
  EXPECT_EQ(decode_error(R"({"type":"initialize","workspace":{}})"), "missing field `version`");
  EXPECT_EQ(decode_error("null"), "invalid type: null, expected internally tagged enum Request");
}

TEST(StorageRequestDecoding, PasswordTextsAreWipedInTheValue) {
  // True when the string holds nothing but spaces; an empty string passes too.
  auto blank = [](const json::Value& v) { return v.as_string().find_first_not_of(' ') == std::string::npos; };
  // The whole text of the document, so that a password left anywhere in it is found, not just in
  // its own field.
  auto text_of = [](const json::Value& v) { return std::string(v.raw()->doc->text()); };
  auto v = json::parse(R"({"type":"changePassword","copies":["старый"],"current":"текущий","password":"новый"})");
  auto r = read_storage_request(*v);
  ASSERT_TRUE(r.has_value());
  for (const char* key : {"current", "password"}) EXPECT_TRUE(blank(*v->find(key))) << key;
  EXPECT_TRUE(blank(v->find("copies")->as_array()[0]));
  for (const char* secret : {"старый", "текущий", "новый"}) EXPECT_EQ(text_of(*v).find(secret), std::string::npos);
  auto& change = std::get<request::ChangePassword>(*r);
  // The buffers hold their own copies, so blanking the text does not change the decoded passwords.
  EXPECT_EQ(change.current.view(), "текущий");
  EXPECT_EQ((*change.copies)[0].view(), "старый");
  // A refused request is wiped too, also where the reader never reached the password.
  auto bad = json::parse(R"({"type":"switch","password":"секрет"})");
  // Refused for the missing fields existing and copy.
  EXPECT_FALSE(read_storage_request(*bad).has_value());
  EXPECT_TRUE(blank(*bad->find("password")));
  // The password stands before an unknown type, so no variant is ever chosen and only the wiping
  // after decoding can reach it.
  auto early = json::parse(R"({"password":"секрет2","type":"nope"})");
  EXPECT_FALSE(read_storage_request(*early).has_value());
  EXPECT_EQ(text_of(*early).find("секрет2"), std::string::npos);
}

// The services point into a temporary folder. open_folder stays unset, so openFolder answers null
// without starting a file manager, and progress is set only by the test that needs it.
struct Dispatcher : ::testing::Test {
  platform::TempFolder root;
  storage::StoreSlot slot;
  StorageServices services;
  int shown = 0;
  void SetUp() override {
    // Only the program folder is made beforehand; the data folder is left to the opening of the
    // store.
    fs::create_directories(root / "program");
    services.default_folder = [this]() -> Result<fs::path> { return root / "data"; };
    services.program_folder = [this]() -> Result<fs::path> { return root / "program"; };
    services.show_main = [this] { ++shown; };
    close_to_tray_switch() = false;
  }
  Result<std::string> send(const std::string& text, std::string_view label = "main") {
    return handle_storage_request(label, slot, decode(text), services);
  }
  std::string save(bool close_to_tray) {
    return R"({"type":"save","workspace":)" + workspace_json(close_to_tray) + "}";
  }
};

TEST_F(Dispatcher, OnlyTheMainWindow) {
  // "Main" is refused as well: labels are compared with case.
  for (std::string_view label : {"quick", "focus-mini", "Main"}) {
    for (const char* request : {R"({"type":"info"})", R"({"type":"openFolder"})", R"({"type":"load"})"})
      EXPECT_EQ(send(request, label).error(), kNoDataAccess) << label;
  }
  // The refusal comes before the slot is touched, so no store was opened for these windows.
  EXPECT_FALSE(slot.store.has_value());
  EXPECT_EQ(shown, 0) << "a refused window is not shown anything";
}

TEST_F(Dispatcher, TheFirstRequestOpensTheStoreAndAFailedOpeningIsTriedAgain) {
  // Fails in the first step of opening, so the message must reach the answer unchanged.
  services.default_folder = []() -> Result<fs::path> { return sorvik::unexpected(std::string("нет папки")); };
  EXPECT_EQ(send(R"({"type":"openFolder"})").error(), "нет папки");
  EXPECT_FALSE(slot.store.has_value());
  EXPECT_EQ(send(R"({"type":"load"})").error(), "нет папки");
  EXPECT_EQ(shown, 1) << "a failed load shows the main window; openFolder does not";
  // With the folder available again, the same slot opens without any reset, since a failed opening
  // does not poison it.
  services.default_folder = [this]() -> Result<fs::path> { return root / "data"; };
  EXPECT_EQ(*send(R"({"type":"openFolder"})"), "null");
  ASSERT_TRUE(slot.store.has_value());
  EXPECT_EQ(slot.store->active_folder, root / "data");
}

TEST_F(Dispatcher, CloseToTrayFollowsTheWorkspace) {
  // A new store has no workspace yet, so loading answers null, which is a success and not an
  // error.
  EXPECT_EQ(*send(R"({"type":"load"})"), "null");
  EXPECT_FALSE(close_to_tray_switch());
  EXPECT_EQ(*send(R"({"type":"initialize","workspace":)" + workspace_json(false) + "}"), "null");
  EXPECT_FALSE(close_to_tray_switch());
  EXPECT_EQ(*send(save(true)), "null");
  EXPECT_TRUE(close_to_tray_switch());
  // Makes the store refuse the next save, to see what a failure leaves behind.
  slot.store->loaded = false;
  EXPECT_EQ(send(save(false)).error(), "Открытие базы не завершено");
  EXPECT_TRUE(close_to_tray_switch()) << "a failed save leaves the flag";
  EXPECT_EQ(shown, 0) << "a failed save does not show the window";
  // The load reads back the workspace with true, so the refused save with false has not reached
  // the store.
  auto loaded = send(R"({"type":"load"})");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_NE(loaded->find("\"closeToTray\":true"), std::string::npos);
  EXPECT_TRUE(close_to_tray_switch());
  // The kind is decoded as a plain string, so this refusal comes from the store operation and not
  // from the decoder.
  EXPECT_EQ(send(R"({"type":"backup","kind":"hourly"})").error(), "Неизвестный тип копии");
  EXPECT_EQ(shown, 0);
}

TEST_F(Dispatcher, ChangePasswordAnswersANumberOnlyWithCopies) {
  EXPECT_EQ(*send(R"({"type":"load"})"), "null");
  EXPECT_EQ(*send(R"({"type":"initialize","workspace":)" + workspace_json(false) + "}"), "null");
  // Protecting the store also leaves a copy, as does the plain password change in the next step;
  // the count below relies on both.
  EXPECT_EQ(*send(R"({"type":"protect","password":"первый пароль"})"), "null");
  EXPECT_EQ(*send(R"({"type":"changePassword","current":"первый пароль","password":"второй пароль"})"), "null");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> events;
  services.progress = [&](std::uint64_t d, std::uint64_t t) { events.emplace_back(d, t); };
  // Two copies: that of `protect` under the first password, listed for the change, and that of
  // the plain change under the second.
  EXPECT_EQ(*send(R"({"type":"changePassword","copies":["первый пароль"],"current":"второй пароль",)"
                  R"("password":"третий пароль"})"),
            "2");
  // Progress starts at zero and goes up by one for each copy, ending at the total.
  EXPECT_EQ(events, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}, {1, 2}, {2, 2}}));
}

TEST_F(Dispatcher, AFaultWhileHoldingTheSlotPoisonsIt) {
  // An exception, unlike a returned error, counts as a fault. openFolder suits the test because
  // its service is called while the slot is locked.
  services.open_folder = [](const fs::path&) -> Result<void> { throw std::runtime_error("сбой"); };
  EXPECT_THROW((void)send(R"({"type":"openFolder"})"), std::runtime_error);
  EXPECT_TRUE(slot.poisoned);
  // The store is still in the slot, yet the poisoned flag keeps every one of these requests from
  // using it.
  for (const char* request : {R"({"type":"info"})", R"({"type":"load"})", R"({"type":"backup","kind":"auto"})"})
    EXPECT_EQ(send(request).error(), kRestartSorvik) << request;
  // The openFolder that threw adds nothing, because the exception leaves before the step that
  // shows the window; the backup is no start-up request.
  EXPECT_EQ(shown, 2) << "info and load";
  // A successful try_lock makes this test the owner, hence the unlock that follows.
  EXPECT_TRUE(slot.lock.try_lock()) << "the mutex itself is free again";
  slot.lock.unlock();
}

TEST_F(Dispatcher, ThePreloadAnswersTheFirstInfoAndLoadOnceAsTheyWouldBe) {
  // A stored workspace, then a new slot as at the next process start.
  ASSERT_EQ(*send(R"({"type":"load"})"), "null");
  ASSERT_EQ(*send(R"({"type":"initialize","workspace":)" + workspace_json(true) + "}"), "null");
  // Reference answers from ordinary requests; the preloaded ones must equal them character for
  // character.
  const std::string info = *send(R"({"type":"info"})"), workspace = *send(R"({"type":"load"})");
  struct Case {
    const char* name;
    std::vector<std::string> requests;  // each answered as without the preload
  };
  // The first case loads twice, so its last answer comes from the store and not from the preload.
  // The second takes the two answers in reverse order. In the third, openFolder drops both, and
  // the rest is read afresh.
  const Case cases[] = {
      {"info then load", {R"({"type":"info"})", R"({"type":"load"})", R"({"type":"load"})"}},
      {"load first", {R"({"type":"load"})", R"({"type":"info"})"}},
      {"another request drops them", {R"({"type":"openFolder"})", R"({"type":"load"})", R"({"type":"info"})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty slot that nobody has asked anything is what a new process would have; the data on
    // disk stays.
    slot.store.reset();
    slot.asked = false;
    close_to_tray_switch() = false;
    preload_storage(slot, services);
    ASSERT_TRUE(slot.store.has_value());
    // One answer for Info and one for Load.
    EXPECT_EQ(slot.early.size(), 2u);
    EXPECT_TRUE(close_to_tray_switch());
    for (const std::string& r : c.requests) {
      auto answer = send(r);
      ASSERT_TRUE(answer) << r;
      if (r.find("info") != std::string::npos) {
        EXPECT_EQ(*answer, info);
      }
      if (r.find("load") != std::string::npos) {
        EXPECT_EQ(*answer, workspace);
      }
    }
    EXPECT_TRUE(slot.early.empty());
    // The store is open and a request has come, and either is enough to make this call do nothing.
    preload_storage(slot, services);
    EXPECT_TRUE(slot.early.empty()) << "nothing is read ahead once a request came";
  }
  EXPECT_EQ(shown, 0);
}

TEST_F(Dispatcher, AFailedPreloadIsAnsweredAsTheRequestsWouldBe) {
  // An unopenable folder: the first request opens again and tells why.
  services.default_folder = []() -> Result<fs::path> { return sorvik::unexpected(std::string("нет папки")); };
  // A failed opening stores no answer and does not poison the slot, so the request below tries for
  // itself.
  preload_storage(slot, services);
  EXPECT_FALSE(slot.store.has_value());
  EXPECT_TRUE(slot.early.empty());
  EXPECT_EQ(send(R"({"type":"info"})").error(), "нет папки");
  EXPECT_EQ(shown, 1);
  // A failed load is kept and answered with its own text, and shows the window like any failed
  // start-up request.
  services.default_folder = [this]() -> Result<fs::path> { return root / "data"; };
  slot.asked = false;
  ASSERT_EQ(*send(R"({"type":"load"})"), "null");
  ASSERT_EQ(*send(R"({"type":"initialize","workspace":)" + workspace_json(false) + "}"), "null");
  // Leaves a copy behind, which the error message further down offers for restoring.
  ASSERT_EQ(*send(R"({"type":"backup","kind":"manual"})"), "null");
  // Only the database file goes. The store still opens, and it is the load that fails.
  fs::remove(slot.store->database());
  slot.store.reset();
  slot.asked = false;
  preload_storage(slot, services);
  (void)send(R"({"type":"info"})");
  auto load = send(R"({"type":"load"})");
  ASSERT_FALSE(load);
  EXPECT_EQ(load.error(), "База отсутствует. Выберите сохранённую копию для восстановления.");
  // One more than before: the failed load showed the window, while the info before it did not.
  EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace sorvik::commands
