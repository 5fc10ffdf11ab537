/*
 * Drives calendar requests from JSON text through decoding and run_calendar_request into a real
 * SQLite file, then compares the answer's sorted JSON text or its error. Each test gets its own
 * temporary folder and key files, so tests share nothing on disk. The steps within a test depend
 * on order: ids count up from 1, and later requests read what earlier ones stored. Some tests go
 * beneath the request layer, opening the database directly or scanning its raw bytes. The last
 * test sends fetches to a local HTTPS server and runs only in a build that allows that.
 */
#include "reminders/calendar/store.hpp"
#include "base/try.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "json/writer.hpp"
#include "platform/core/https_test_server.hpp"
#include "reminders/calendar/checks.hpp"
#include "reminders/calendar/feed.hpp"

namespace sorvik::calendar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The default feed text. Its summary is also the needle NothingSecretLiesInTheFileInTheClear looks
// for in the raw file, so the two spellings must change together.
const std::string kIcal = "BEGIN:VCALENDAR\r\nSUMMARY:Секретная встреча\r\nEND:VCALENDAR\r\n";
// The path piece private-s3cr3t is likewise searched for in the file's bytes and repeated in the
// webcal test.
const std::string kGoogle = "https://calendar.google.com/calendar/ical/good/private-s3cr3t/basic.ics";

// The result carries its own quotes: callers paste it straight after a colon, or compare it with a
// whole JSON answer.
std::string json_string(std::string_view s) {
  std::string out;
  json::append_escaped(out, s);
  return out;
}

// The colour is fixed in mixed case so that the list test can see it come back unchanged.
std::string add_request(std::string_view url, std::string_view name = "Работа", std::string_view text = kIcal) {
  return R"({"type":"add","name":)" + json_string(name) + R"(,"color":"#1a2B3c","url":)" + json_string(url) +
         R"(,"text":)" + json_string(text) + "}";
}

// Users are modelled as separate key files over one shared data folder, which lets a test read one
// user's database with another's key.
class CalendarStore : public ::testing::Test {
 protected:
  CalendarStore() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string that ends with
    // them.
    std::string t = (fs::temp_directory_path() / "sorvik-calendars-XXXXXX").string();
    root_ = ::mkdtemp(t.data());
    // The data folder sits below the root, apart from the key files, so a test can delete or
    // replace it without touching the keys.
    folder_ = root_ / "data";
    fs::create_directory(folder_);
    user(1);  // made before any request, so threads only read the list
  }
  ~CalendarStore() override { fs::remove_all(root_); }

  // Fills the list up to index n; the file name uses the size before the push, so user(1) on an
  // empty list makes user0.key and user1.key. Growing the vector is not synchronised: a test that
  // needs user 2 or above must ask for it before starting threads. The unique_ptr keeps earlier
  // references valid when the vector grows.
  platform::DataProtector& user(int n) {
    while (users_.size() <= static_cast<std::size_t>(n))
      users_.push_back(std::make_unique<platform::DataProtector>(platform::DataProtector::Options{
          .secret_service = false, .key_file = root_ / ("user" + std::to_string(users_.size()) + ".key")}));
    return *users_[n];
  }

  // Runs a request given as its JSON text; answers the result's JSON text or its error.
  Result<std::string> run(std::string_view request, int as_user = 0) {
    auto value = json::parse(request);
    EXPECT_TRUE(value) << request;
    auto decoded = json::read_value<Request>(*value, json::Mode::value);
    EXPECT_TRUE(decoded) << request << ": " << decoded.error();
    Context context;
    context.protector = &user(as_user);
    // Bounds the wait in the stall case, where the fetch has to end as kNoConnection.
    context.limits.receive = 1s;
    SORVIK_TRY(r, run_calendar_request(folder_, std::move(*decoded), context));
    // Sorted keys make the text comparable whatever order the members were built in.
    return json::to_text(*r, json::Keys::sorted);
  }

  // Spelled out instead of using kFileName, so that a changed file name makes the byte scan find
  // nothing and fail.
  fs::path db_path() const { return folder_ / "calendars.sqlite3"; }

  std::string file_bytes() const {
    std::string all;
    // SQLite may hold row content in its journal or write-ahead log, so these are searched too. A
    // file that does not exist adds no bytes.
    for (const char* suffix : {"", "-journal", "-wal"}) {
      std::ifstream in(db_path().string() + suffix, std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }

  fs::path root_;
  fs::path folder_;
  std::vector<std::unique_ptr<platform::DataProtector>> users_;
};

TEST_F(CalendarStore, ListAndPreferencesBeforeAnyFeedCreateNoFile) {
  EXPECT_EQ(*run(R"({"type":"list"})"), "[]");
  EXPECT_EQ(*run(R"({"type":"preferences"})"), "{}");
  // A fetch with both or neither fails before anything is opened.
  for (const char* r : {R"({"type":"fetch"})", R"({"type":"fetch","id":null,"url":null})",
                        R"({"type":"fetch","id":1,"url":"https://calendar.google.com/calendar/ical/a/basic.ics"})"})
    EXPECT_EQ(run(r).error(), kUnavailable) << r;
  // A fetch of a new address that fails its check does not create the file either.
  EXPECT_EQ(run(R"({"type":"fetch","url":"https://example.com/a.ics"})").error(), kBadAddress);
  EXPECT_FALSE(fs::exists(db_path()));
  // When the question itself fails, so does the request.
  fs::remove_all(folder_);
  { std::ofstream(folder_) << "a file where the folder should be"; }
  // A missing file means an empty list, but a path that cannot be looked up must surface as an
  // error, or a broken folder would look like having no calendars.
  auto list = run(R"({"type":"list"})");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error(), "Not a directory");
}

TEST_F(CalendarStore, AddListEditRefreshRemove) {
  auto before = std::chrono::system_clock::now();
  auto added = run(add_request(kGoogle, "  Работа \u00a0"));
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(*added, R"({"id":1,"provider":"Google"})");
  auto yandex = run(add_request("https://calendar.yandex.ru/export/ics.xml?private_token=t", "Дом"));
  EXPECT_EQ(*yandex, R"({"id":2,"provider":"Яндекс"})");

  auto list = json::parse(*run(R"({"type":"list"})"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->as_array().size(), 2u);
  const json::Value& first = list->as_array()[0];
  std::int64_t updated = static_cast<std::int64_t>(first.find("updated")->as_unsigned());
  auto ms = [](auto t) { return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count(); };
  // The stamp is in milliseconds but cut to whole seconds. The lower bound is cut the same way:
  // with before at 5300 and the add at 5400, the stamp is 5000, which passes against 5000 but
  // would fail against 5300.
  EXPECT_EQ(updated % 1000, 0);
  EXPECT_GE(updated, ms(before) / 1000 * 1000);
  EXPECT_LE(updated, ms(std::chrono::system_clock::now()));
  std::string stamp = std::to_string(updated);
  EXPECT_EQ(
      json::to_text(first, json::Keys::sorted),
      R"({"color":"#1a2B3c","id":1,"name":"Работа","provider":"Google","updated":)" + stamp + R"(,"visible":true})");

  EXPECT_EQ(*run(R"({"type":"cache","id":1})"), json_string(kIcal));
  EXPECT_EQ(*run(R"({"type":"edit","id":2,"name":" Дача ","color":"#FFFFFF","visible":false})"), "null");
  // A byte order mark and a blank line before BEGIN are accepted, and the cache must give them
  // back byte for byte.
  const std::string fresh = "\xEF\xBB\xBF\nBEGIN:VCALENDAR\nX:новое\nEND:VCALENDAR\n";
  EXPECT_EQ(*run(R"({"type":"refresh","id":2,"text":)" + json_string(fresh) + "}"), "null");
  EXPECT_EQ(*run(R"({"type":"cache","id":2})"), json_string(fresh));
  // This replaces the value that first refers into, so first must not be read from here on.
  list = json::parse(*run(R"({"type":"list"})"));
  const json::Value& second = list->as_array()[1];
  EXPECT_EQ(second.find("name")->as_string(), "Дача");
  EXPECT_EQ(second.find("color")->as_string(), "#FFFFFF");
  EXPECT_FALSE(second.find("visible")->as_bool());
  EXPECT_EQ(second.find("provider")->as_string(), "Яндекс");

  EXPECT_EQ(*run(R"({"type":"remove","id":1})"), "null");
  // The row is already gone, so a repeated remove is an error, not a silent success.
  EXPECT_EQ(run(R"({"type":"remove","id":1})").error(), kUnavailable);
  // Ids are not reused.
  EXPECT_EQ(*run(add_request(kGoogle)), R"({"id":3,"provider":"Google"})");
  list = json::parse(*run(R"({"type":"list"})"));
  ASSERT_EQ(list->as_array().size(), 2u);
  EXPECT_EQ(list->as_array()[0].find("id")->as_unsigned(), 2u);
}

// Changes to a missing row answer kUnavailable, while cache and fetch, which must read the row
// first, pass on the binding's no-row error.
TEST_F(CalendarStore, RequestsForAMissingFeed) {
  ASSERT_TRUE(run(add_request(kGoogle)));
  for (const char* r : {R"({"type":"edit","id":9,"name":"n","color":"#000000","visible":true})",
                        R"({"type":"refresh","id":9,"text":"BEGIN:VCALENDAR END:VCALENDAR"})",
                        R"({"type":"remove","id":9})", R"({"type":"remove","id":-1})"})
    EXPECT_EQ(run(r).error(), kUnavailable) << r;
  EXPECT_EQ(run(R"({"type":"cache","id":9})").error(), sqlite::kNoRow);
  EXPECT_EQ(run(R"({"type":"fetch","id":9})").error(), sqlite::kNoRow);
}

TEST_F(CalendarStore, FeedRowsAreReadAndRemovedById) {
  ASSERT_TRUE(run(add_request(kGoogle)));
  auto db = open_calendar_db(db_path());
  ASSERT_TRUE(db) << db.error();
  auto sealed = read_feed_data(*db, 1);
  ASSERT_TRUE(sealed) << sealed.error();
  auto text = unprotect_text(user(0), *sealed);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->view(), kIcal);
  EXPECT_EQ(read_feed_data(*db, 2).error(), sqlite::kNoRow);
  // A missing id is a successful count of 0 at this level, although the remove request for one
  // answers kUnavailable.
  EXPECT_EQ(*delete_feed(*db, 2), 0);
  EXPECT_EQ(*delete_feed(*db, 1), 1);
  EXPECT_EQ(read_feed_data(*db, 1).error(), sqlite::kNoRow);
}

TEST_F(CalendarStore, AddChecksTextFieldsAndAddressInThatOrder) {
  struct Case {
    std::string request;
    std::string_view error;
  };
  // Most cases break several rules at once, and the expected error shows which check comes first:
  // the first case has bad text, an empty name and a bad address, and gives kBadIcal. The edit and
  // refresh cases name feed 1, which does not exist, so kBadFields and kBadIcal also show that
  // input is checked before the row is looked for.
  for (const Case& c : {
           Case{add_request("bad", "", "not a calendar"), kBadIcal},
           Case{add_request("bad", "", kIcal), kBadFields},
           Case{add_request("bad", "Имя", kIcal), kBadAddress},
           Case{add_request("https://calendar.google.com:443/calendar/ical/a/basic.ics"), kBadAddress},
           Case{add_request("https://calendar.google.com/calendar/ical/a/basic.ics#x"), kBadAddress},
           Case{add_request("https://user@calendar.google.com/calendar/ical/a/basic.ics"), kBadAddress},
           Case{R"({"type":"add","name":"a","color":"#12345G","url":")" + kGoogle + R"(","text":"x"})", kBadIcal},
           Case{R"({"type":"edit","id":1,"name":"https://x","color":"#000000","visible":true})", kBadFields},
           Case{R"({"type":"refresh","id":1,"text":"BEGIN:VEVENT"})", kBadIcal},
       }) {
    EXPECT_EQ(run(c.request).error(), c.error) << c.request;
  }
  EXPECT_EQ(*run(R"({"type":"list"})"), "[]");
}

TEST_F(CalendarStore, WebcalAndHttpsOfOneFeedAreOneSubscription) {
  const std::string webcal = "webcal://calendar.google.com/calendar/ical/good/private-s3cr3t/basic.ics";
  ASSERT_TRUE(run(add_request(webcal)));
  // Scheme, surrounding white space and the letter case of scheme and host do not make a new feed.
  // The path keeps its case in each variant.
  for (const std::string& again :
       {kGoogle, webcal, "  " + kGoogle + "\n",
        std::string("HTTPS://CALENDAR.GOOGLE.COM/calendar/ical/good/private-s3cr3t/basic.ics")})
    EXPECT_EQ(run(add_request(again, "Другое")).error(), kAlreadyAdded) << again;
  // Another feed of the same service is not the same.
  EXPECT_TRUE(run(add_request("https://calendar.google.com/calendar/ical/good/other/basic.ics")));
  EXPECT_EQ(json::parse(*run(R"({"type":"list"})"))->as_array().size(), 2u);
}

TEST_F(CalendarStore, TwoAddsOfOneFeedAtOnceCannotBothSucceed) {
  constexpr int kRounds = 3;
  constexpr int kThreads = 6;
  for (int round = 0; round < kRounds; ++round) {
    std::string url = "https://calendar.yandex.ru/export/ics.xml?private_token=round" + std::to_string(round);
    // A starting gate: each thread counts itself in and spins until all six have, so that the adds
    // overlap as much as possible.
    std::atomic<int> ready{0};
    // Each thread writes only its own slot, so no lock is needed. A slot left at "not run" would
    // fail the kAlreadyAdded check below.
    std::vector<Result<std::string>> results(kThreads, sorvik::unexpected(std::string("not run")));
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        std::string address = i % 2 ? url : "webcal://" + url.substr(8);
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        results[i] = run(add_request(address));
      });
    }
    for (auto& t : threads) t.join();
    int added = 0;
    for (const auto& r : results) {
      if (r) {
        ++added;
      } else {
        // Losing the race must look like an ordinary duplicate; a locked-database error would fail
        // here.
        EXPECT_EQ(r.error(), kAlreadyAdded);
      }
    }
    EXPECT_EQ(added, 1) << "round " << round;
  }
  EXPECT_EQ(json::parse(*run(R"({"type":"list"})"))->as_array().size(), static_cast<std::size_t>(kRounds));
}

TEST_F(CalendarStore, PreferencesKeepRulesAndHistory) {
  EXPECT_EQ(*run(R"({"type":"configure","value":{"z":[1,2.5,"три"],"a":null}})"), "null");
  EXPECT_EQ(*run(R"({"type":"saveHistory","value":[{"at":1}]})"), "null");
  EXPECT_EQ(*run(R"({"type":"preferences"})"), R"({"history":[{"at":1}],"rules":{"a":null,"z":[1,2.5,"три"]}})");
  // A null is stored as a value, not taken as a removal: rules stays in the answer as null, and
  // history is untouched.
  EXPECT_EQ(*run(R"({"type":"configure","value":null})"), "null");
  EXPECT_EQ(*run(R"({"type":"preferences"})"), R"({"history":[{"at":1}],"rules":null})");

  // The JSON text may be 10485760 bytes long, not more.
  std::string exact(10485760 - 2, 'x');
  // The two quotes count towards the limit: 10485758 letters plus 2 make exactly 10485760 bytes.
  // One more letter below makes 10485761 and is refused.
  EXPECT_EQ(*run(R"({"type":"saveHistory","value":")" + exact + "\"}"), "null");
  EXPECT_EQ(run(R"({"type":"saveHistory","value":")" + exact + "x\"}").error(), kTooMuchState);
  // The refused save must leave the earlier history in place.
  auto prefs = json::parse(*run(R"({"type":"preferences"})"));
  EXPECT_EQ(prefs->find("history")->as_string().size(), exact.size());
}

TEST_F(CalendarStore, NothingSecretLiesInTheFileInTheClear) {
  ASSERT_TRUE(run(add_request(kGoogle)));
  ASSERT_TRUE(run(R"({"type":"configure","value":{"секретное-правило":1}})"));
  std::string bytes = file_bytes();
  // Without this, the searches below would pass on an empty string and prove nothing.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("private-s3cr3t"), std::string::npos);
  EXPECT_EQ(bytes.find("Секретная встреча"), std::string::npos);
  EXPECT_EQ(bytes.find("секретное-правило"), std::string::npos);
  EXPECT_NE(bytes.find("Работа"), std::string::npos);  // names are not secret
  EXPECT_EQ(fs::status(db_path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A removed feed's bytes are overwritten.
  ASSERT_TRUE(run(add_request("https://calendar.ya.ru/export/removed-feed-name", "удалённое-имя")));
  ASSERT_TRUE(run(R"({"type":"remove","id":2})"));
  // The name is the needle because names are stored in the clear; a sealed address could not be
  // found even if its bytes had stayed behind.
  EXPECT_EQ(file_bytes().find("удалённое-имя"), std::string::npos);
}

TEST_F(CalendarStore, AnotherUsersDatabaseListsButDoesNotOpen) {
  ASSERT_TRUE(run(add_request(kGoogle)));
  ASSERT_TRUE(run(R"({"type":"configure","value":[1]})"));
  // The same file, read with another user's key.
  auto list = run(R"({"type":"list"})", 1);
  ASSERT_TRUE(list) << list.error();
  EXPECT_NE(list->find(R"("name":"Работа")"), std::string::npos);
  // The add uses an address that is not stored yet and still fails, since adding also depends on
  // opening values sealed by user 0.
  for (const std::string& r : {std::string(R"({"type":"cache","id":1})"), std::string(R"({"type":"fetch","id":1})"),
                               std::string(R"({"type":"preferences"})"),
                               add_request("https://calendar.google.com/calendar/ical/good/new/basic.ics")})
    EXPECT_EQ(run(r, 1).error(), kOtherUser) << r;
  EXPECT_EQ(kOtherUser, "Данные календаря недоступны этому пользователю Linux. Подключите календарь заново.");
  // What does not read sealed values still works.
  EXPECT_EQ(*run(R"({"type":"edit","id":1,"name":"n","color":"#000000","visible":true})", 1), "null");
}

TEST_F(CalendarStore, AnOpenedValueThatIsNotTextIsUnavailable) {
  ASSERT_TRUE(run(add_request(kGoogle)));
  // The byte 0xFF never occurs in UTF-8. Sealing it with the right key makes opening succeed and
  // only the text check fail. The space after it ends the hex escape, which would otherwise take
  // in the E.
  auto sealed = user(0).protect(std::string_view("BEGIN:VCALENDAR\xff END:VCALENDAR"));
  ASSERT_TRUE(sealed);
  auto db = open_calendar_db(db_path());
  ASSERT_TRUE(db);
  // The same sealed bytes go into both columns because cache opens data and fetch by id opens
  // address.
  const sqlite::Param params[] = {sqlite::Bytes{*sealed}};
  ASSERT_EQ(
      *db->execute("UPDATE feeds SET data=?, address=? WHERE id=1", std::vector<sqlite::Param>{params[0], params[0]}),
      1);
  EXPECT_EQ(run(R"({"type":"cache","id":1})").error(), kUnavailable);
  EXPECT_EQ(run(R"({"type":"fetch","id":1})").error(), kUnavailable);
  // A value that is no sealed value at all is another user's.
  ASSERT_EQ(*db->execute("UPDATE feeds SET data=x'00' WHERE id=1"), 1);
  EXPECT_EQ(run(R"({"type":"cache","id":1})").error(), kOtherUser);
}

TEST_F(CalendarStore, FetchesSubscribedAndNewFeeds) {
  if (!testing::kTestBuild) GTEST_SKIP() << "needs a build with SORVIK_AUTOMATION";
  testing::HttpsTestServer server;
  ASSERT_TRUE(server.running());
  // Has to come before the first fetch, or the requests would go to the real calendar hosts.
  server.point_fetches_here();
  // A new address is fetched without creating the file.
  auto fresh = run(R"({"type":"fetch","url":"webcal://calendar.google.com/calendar/ical/good/basic.ics?k=1"})");
  ASSERT_TRUE(fresh) << fresh.error();
  EXPECT_NE(fresh->find("X-REQUEST:/calendar/ical/good/basic.ics?k=1"), std::string::npos);
  // Must be checked before the add below, which creates the file.
  EXPECT_FALSE(fs::exists(db_path()));

  // A subscribed feed is fetched by its stored address, which kept its query.
  ASSERT_TRUE(run(add_request("webcal://calendar.yandex.ru/export/good?private_token=abc")));
  auto by_id = run(R"({"type":"fetch","id":1})");
  ASSERT_TRUE(by_id) << by_id.error();
  EXPECT_NE(by_id->find("X-REQUEST:/export/good?private_token=abc"), std::string::npos);
  // Nothing fetched is stored: the cache still holds the text given with add.
  EXPECT_EQ(*run(R"({"type":"cache","id":1})"), json_string(kIcal));

  struct Case {
    const char* kind;
    std::string error;
  };
  // The kind becomes a path segment by which the test server picks its reply; each reply must map
  // to its own error text.
  for (const Case& c : {Case{"moved", status_text(301)}, Case{"busy", std::string(kTooManyRequests)},
                        Case{"unavailable", std::string(kServiceDown)}, Case{"over", std::string(kTooLarge)},
                        Case{"latin", std::string(kBadAddress)}, Case{"page", std::string(kBadIcal)},
                        Case{"stall", std::string(kNoConnection)}}) {
    std::string url = std::string("https://calendar.google.com/calendar/ical/") + c.kind + "/basic.ics";
    EXPECT_EQ(run(R"({"type":"fetch","url":")" + url + "\"}").error(), c.error) << c.kind;
  }
}

}  // namespace
}  // namespace sorvik::calendar
