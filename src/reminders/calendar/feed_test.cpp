/*
 * Tests for checking feed addresses and for fetching feeds. The address tests are pure table
 * checks: a good address must give its normalised href and provider, a bad one kBadAddress. The
 * fetch tests run the real client against a local HTTPS server that the fixture owns, and the path
 * of each address selects how that server answers. Every fixture fetch passes through
 * check_feed_address first, so the two halves are tested together as the program uses them.
 */
#include "reminders/calendar/feed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <vector>

#include "platform/core/https_test_server.hpp"
#include "reminders/calendar/checks.hpp"

namespace sorvik::calendar {
namespace {

using namespace std::chrono_literals;

// The expected href shows what normalising does: white space around the address goes, webcal turns
// into https, host and scheme become lower case, and "a/../b" shrinks to "b" before the path is
// judged. The query stays as it was, and so does the escaped "%40" in the path.
TEST(FeedAddress, AcceptsTheExportAddressesOfBothServices) {
  struct Case {
    const char* text;
    const char* href;
    const char* provider;
  };
  for (const Case& c : {
           Case{"https://calendar.google.com/calendar/ical/me%40gmail.com/private-abc/basic.ics",
                "https://calendar.google.com/calendar/ical/me%40gmail.com/private-abc/basic.ics", "Google"},
           Case{"https://www.google.com/calendar/ical/x/public/basic.ics",
                "https://www.google.com/calendar/ical/x/public/basic.ics", "Google"},
           Case{"  \n https://calendar.google.com/calendar/ical/a/basic.ics\r\n\t",
                "https://calendar.google.com/calendar/ical/a/basic.ics", "Google"},
           Case{"webcal://calendar.google.com/calendar/ical/a/basic.ics",
                "https://calendar.google.com/calendar/ical/a/basic.ics", "Google"},
           Case{"HTTPS://Calendar.Google.COM/calendar/ical/a/basic.ics",
                "https://calendar.google.com/calendar/ical/a/basic.ics", "Google"},
           Case{"https://calendar.google.com/calendar/ical/a/basic.ics?key=1&x",
                "https://calendar.google.com/calendar/ical/a/basic.ics?key=1&x", "Google"},
           Case{"https://calendar.yandex.ru/export/ics.xml?private_token=abc&tz_id=Europe/Moscow",
                "https://calendar.yandex.ru/export/ics.xml?private_token=abc&tz_id=Europe/Moscow", "Яндекс"},
           Case{"https://calendar.yandex.ru/export", "https://calendar.yandex.ru/export", "Яндекс"},
           Case{"https://calendar.ya.ru/some/feed.ics", "https://calendar.ya.ru/some/feed.ics", "Яндекс"},
           Case{"webcal://calendar.yandex.com.tr/export/ics.xml", "https://calendar.yandex.com.tr/export/ics.xml",
                "Яндекс"},
           Case{"https://calendar.yandex.by/export/x", "https://calendar.yandex.by/export/x", "Яндекс"},
           Case{"https://calendar.google.com/calendar/ical/a/../b/basic.ics",
                "https://calendar.google.com/calendar/ical/b/basic.ics", "Google"},
       }) {
    auto r = check_feed_address(c.text);
    ASSERT_TRUE(r) << c.text;
    // The href is what gets stored and compared for duplicates, so two spellings of one address
    // must end in the same text here.
    EXPECT_EQ(r->url.href, c.href) << c.text;
    EXPECT_EQ(r->provider, c.provider) << c.text;
  }
}

// Each entry breaks one rule or a few: a port, even the default 443 or an empty one after the
// colon; a user part; a fragment, even an empty one after "#"; another scheme; a refused
// character; a path that is not an export; or a host outside the table. Hosts match as a whole, so
// neither a longer name that begins with an accepted one nor the bare "google.com" passes.
TEST(FeedAddress, RefusesEverythingElse) {
  // The 4096 letters alone reach kMaxAddress, so the text around them takes the address over the
  // limit. Its host and path would otherwise be accepted.
  const std::string long_path = "https://calendar.google.com/calendar/ical/" + std::string(4096, 'a') + ".ics";
  for (const std::string& text : std::vector<std::string>{
           "",
           "   ",
           "https://calendar.google.com:443/calendar/ical/a/basic.ics",
           "https://calendar.google.com:8443/calendar/ical/a/basic.ics",
           "https://calendar.google.com:/calendar/ical/a/basic.ics",
           "webcal://calendar.google.com:443/calendar/ical/a/basic.ics",
           "https://me@calendar.google.com/calendar/ical/a/basic.ics",
           "https://me:pw@calendar.google.com/calendar/ical/a/basic.ics",
           "https://:pw@calendar.google.com/calendar/ical/a/basic.ics",
           "https://calendar.google.com/calendar/ical/a/basic.ics#top",
           "https://calendar.google.com/calendar/ical/a/basic.ics#",
           "http://calendar.google.com/calendar/ical/a/basic.ics",
           "ftp://calendar.google.com/calendar/ical/a/basic.ics",
           "WEBCAL://calendar.google.com/calendar/ical/a/basic.ics",
           "webcals://calendar.google.com/calendar/ical/a/basic.ics",
           "calendar.google.com/calendar/ical/a/basic.ics",
           "https://calendar.google.com/calendar/ical/a /basic.ics",
           "https://calendar.google.com/calendar/ical/a\t/basic.ics",
           "https://calendar.google.com/calendar/ical/a\x7f/basic.ics",
           "https://calendar.google.com/calendar/ical/a\xc2\x85/basic.ics",
           "https://calendar.google.com\\calendar\\ical\\a\\basic.ics",
           "https://calendar.google.com/calendar/ical/a/basic.txt",
           "https://calendar.google.com/calendar/feeds/a/basic.ics",
           "https://calendar.google.com/calendar/ical/",
           "https://calendar.yandex.ru/ics.xml",
           "https://mail.google.com/calendar/ical/a/basic.ics",
           "https://google.com/calendar/ical/a/basic.ics",
           "https://calendar.google.com.evil.example/calendar/ical/a/basic.ics",
           "https://evil.example/calendar.google.com/calendar/ical/a/basic.ics",
           "https://calendar.google.com@evil.example/calendar/ical/a/basic.ics",
           "https://yandex.ru/export/ics.xml",
           "https://calendar.yandex.de/export/ics.xml",
           "https://127.0.0.1/calendar/ical/a/basic.ics",
           "https:///calendar/ical/a/basic.ics",
           long_path,
       }) {
    auto r = check_feed_address(text);
    EXPECT_FALSE(r) << text;
    // error() may be read only on a refusal. The guard lets the loop go on to the remaining
    // addresses after an unexpected success.
    if (!r) {
      EXPECT_EQ(r.error(), kBadAddress);
    }
  }
}

// The sets drop duplicates, so 2 and 7 also prove that the nine rows name nine different hosts. A
// host added to the table needs a new count here.
TEST(FeedAddress, HostsComeFromOneTable) {
  std::set<std::string_view> google, yandex;
  for (const AcceptedHost& h : accepted_hosts()) (h.provider == "Google" ? google : yandex).insert(h.host);
  EXPECT_EQ(google.size(), 2u);
  EXPECT_EQ(yandex.size(), 7u);
  // Each row must be usable with its own provider's kind of path, which ties the table to the path
  // rule.
  for (const AcceptedHost& h : accepted_hosts()) {
    std::string path = h.provider == "Google" ? "/calendar/ical/a/basic.ics" : "/export/ics.xml";
    auto r = check_feed_address("https://" + std::string(h.host) + path);
    ASSERT_TRUE(r) << h.host;
    EXPECT_EQ(r->provider, h.provider);
  }
}

// Gives each test its own HTTPS server and a fetch helper. GoogleTest builds a new fixture object
// for each test, so no server is shared between tests.
class FeedFetch : public ::testing::Test {
 protected:
  // Skips the tests when kTestBuild is false. A skip or a failed ASSERT here keeps the test body
  // from running, so no test fetches before point_fetches_here() has been called.
  void SetUp() override {
    if (!testing::kTestBuild) GTEST_SKIP() << "needs a build with SORVIK_AUTOMATION";
    ASSERT_TRUE(server_.running());
    server_.point_fetches_here();
  }
  Result<std::string> fetch(std::string_view address, const platform::HttpLimits& limits = {}) {
    auto checked = check_feed_address(address);
    // ASSERT macros return void and cannot stand in a function with a result, so a refused address
    // is recorded with EXPECT and then handed back as an error.
    EXPECT_TRUE(checked) << address;
    if (!checked) return sorvik::unexpected(checked.error());
    return fetch_calendar_feed(checked->url, limits);
  }
  testing::HttpsTestServer server_;
};

// The webcal address also shows that a rewritten scheme leads to a working fetch.
TEST_F(FeedFetch, AnswersTheFeedText) {
  auto text = fetch("webcal://calendar.google.com/calendar/ical/good/basic.ics?private=42");
  ASSERT_TRUE(text) << text.error();
  EXPECT_TRUE(text->starts_with("BEGIN:VCALENDAR\r\n"));
  // The server echoes the request target, which proves that the query is joined to the path with
  // "?" and sent along.
  EXPECT_NE(text->find("X-REQUEST:/calendar/ical/good/basic.ics?private=42\r\n"), std::string::npos);
  EXPECT_NE(text->find("X-AGENT:Sorvik/1.0\r\n"), std::string::npos);
  EXPECT_NE(text->find("SUMMARY:Встреча"), std::string::npos);
  // Marks and blank lines around the calendar are kept as they came.
  auto marked = fetch("https://calendar.yandex.ru/export/bom");
  ASSERT_TRUE(marked) << marked.error();
  EXPECT_TRUE(marked->starts_with("\xEF\xBB\xBF\xEF\xBB\xBF\r\nBEGIN:VCALENDAR"));
  // 10485760 bytes are 10 * 1024 * 1024. A body of exactly that size must still pass.
  auto exact = fetch("https://calendar.google.com/calendar/ical/exact/basic.ics");
  ASSERT_TRUE(exact) << exact.error();
  EXPECT_EQ(exact->size(), 10485760u);
}

// Redirects are reported as their status and not followed: 301 and 302 give the same kind of
// message as 404.
TEST_F(FeedFetch, EachFailureHasItsMessage) {
  struct Case {
    const char* kind;
    std::string message;
  };
  // "latin" expects kBadAddress because a body that is not UTF-8 is refused before the iCalendar
  // check. "page" and "empty" pass that step and fail with kBadIcal. "cut" is a transport failure
  // other than too_large, hence kNoConnection.
  for (const Case& c : {
           Case{"moved", "Сервис не выдал календарь (HTTP 301). Проверьте ссылку iCal."},
           Case{"found", "Сервис не выдал календарь (HTTP 302). Проверьте ссылку iCal."},
           Case{"missing", "Сервис не выдал календарь (HTTP 404). Проверьте ссылку iCal."},
           Case{"teapot", "Сервис не выдал календарь (HTTP 418). Проверьте ссылку iCal."},
           Case{"busy", std::string(kTooManyRequests)},
           Case{"broken", std::string(kServiceDown)},
           Case{"unavailable", std::string(kServiceDown)},
           Case{"over", std::string(kTooLarge)},
           Case{"overlength", std::string(kTooLarge)},
           Case{"latin", std::string(kBadAddress)},
           Case{"page", std::string(kBadIcal)},
           Case{"empty", std::string(kBadIcal)},
           Case{"cut", std::string(kNoConnection)},
       }) {
    auto r = fetch(std::string("https://calendar.google.com/calendar/ical/") + c.kind + "/basic.ics");
    ASSERT_FALSE(r) << c.kind;
    EXPECT_EQ(r.error(), c.message) << c.kind;
  }
}

TEST_F(FeedFetch, SlowServersAndUnreachableOnesGiveTheNoConnectionText) {
  // Tight limits let each of the slow answers fail within seconds. The fetches further down use
  // the defaults, since they fail while connecting.
  platform::HttpLimits quick;
  quick.receive = 1s;
  quick.total = 3s;
  for (const char* kind : {"stall", "silent", "trickle"}) {
    auto r = fetch(std::string("https://calendar.google.com/calendar/ical/") + kind + "/basic.ics", quick);
    ASSERT_FALSE(r) << kind;
    EXPECT_EQ(r.error(), kNoConnection) << kind;
  }
  // The test authority does not vouch for www.google.com: the name check fails the connection.
  auto wrong_name = fetch("https://www.google.com/calendar/ical/good/basic.ics");
  ASSERT_FALSE(wrong_name);
  EXPECT_EQ(wrong_name.error(), kNoConnection);
  ::setenv("SORVIK_TEST_CONNECT_TO", "calendar.google.com:443:127.0.0.1:1", 1);
  // The override just set sends calendar.google.com to port 1 of the local machine in place of the
  // test server, so a fetch that needs the server has to come before it.
  auto refused = fetch("https://calendar.google.com/calendar/ical/good/basic.ics");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kNoConnection);
}

// The Url is built by hand because check_feed_address would not let an empty host through. The
// refusal comes before any connection, so the test needs no server and runs in every build.
TEST(FeedFetchAddress, NeedsAHost) {
  platform::Url url;
  url.scheme = "https";
  url.path = "/calendar/ical/a/basic.ics";
  auto r = fetch_calendar_feed(url);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kBadAddress);
}

}  // namespace
}  // namespace sorvik::calendar
