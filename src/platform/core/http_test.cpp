/*
 * Drives https_get against a local HTTPS server, and step_limit_passed against a table of invented
 * times. The HttpsGet fixture redirects fetches to its own server, so the URL keeps a real host
 * name while the kind in the path picks the server's behaviour. The redirection travels through
 * environment variables that https_get reads anew on every call, and only in builds with
 * SORVIK_AUTOMATION. The variables are process-wide, so a test that needs other values sets them
 * after SetUp and before its fetch.
 */
#include "platform/core/http.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/https_test_server.hpp"

namespace sorvik::platform {
namespace {

using namespace std::chrono_literals;
using Kind = HttpFailure::Kind;

// Goes into the URL and is the name the certificate is checked against, even when the connection
// is sent elsewhere.
constexpr std::string_view kHost = "calendar.google.com";

// GoogleTest builds a new fixture object for each test, so no server is shared between tests.
class HttpsGet : public ::testing::Test {
 protected:
  // The skip comes first: without the test variables these fetches would go out to the real host.
  // A skip or a failed ASSERT here keeps the test body from running.
  void SetUp() override {
    if (!testing::kTestBuild) GTEST_SKIP() << "needs a build with SORVIK_AUTOMATION";
    ASSERT_TRUE(server_.running()) << "the test server did not start";
    server_.point_fetches_here();
  }
  testing::HttpsTestServer server_;
};

// A name that never resolves reaches the local server only where the test variables count.
TEST(HttpsGetTestVariables, CountOnlyInTestBuilds) {
  testing::HttpsTestServer server;
  ASSERT_TRUE(server.running());
  ::setenv("SORVIK_TEST_CONNECT_TO", ("sorvik-test.invalid:443:127.0.0.1:" + server.port()).c_str(), 1);
  ::setenv("SORVIK_TEST_CA_FILE", server.ca_file().c_str(), 1);
  auto r = https_get("sorvik-test.invalid", "/calendar/ical/good/basic.ics");
  if (testing::kTestBuild) {
    ASSERT_TRUE(r.has_value()) << r.error().reason;
    EXPECT_EQ(r->status, 200);
  } else {
    // Here the variables are ignored and the name is really looked up, so the fetch fails before
    // any status is known.
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, Kind::no_connection);
  }
}

TEST_F(HttpsGet, KeepsTheBodyOnlyForStatus200) {
  struct Case {
    const char* kind;
    long status;
  };
  for (const Case& c : {Case{"good", 200}, Case{"moved", 301}, Case{"found", 302}, Case{"busy", 429},
                        Case{"broken", 500}, Case{"unavailable", 503}, Case{"missing", 404}, Case{"teapot", 418}}) {
    auto r = https_get(kHost, std::string("/calendar/ical/") + c.kind + "/basic.ics");
    // Even a 500 is a reply, not a failure. `take_body` stops the transfer at the first piece of
    // such a body, which curl reports as an error, but https_get looks at the status before curl's
    // result. 301 and 302 come back as they are because redirects are not followed.
    ASSERT_TRUE(r.has_value()) << c.kind << ": " << r.error().reason;
    EXPECT_EQ(r->status, c.status) << c.kind;
    if (c.status == 200) {
      EXPECT_NE(r->body.find("BEGIN:VCALENDAR"), std::string::npos);
    } else {
      EXPECT_EQ(r->body, "") << c.kind;
    }
  }
}

TEST_F(HttpsGet, SendsThePathAndQueryAsGivenWithOurAgentAndNoCredentials) {
  // A .netrc with a password for the host is not used.
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("sorvik-home-" + server_.port());
  std::filesystem::create_directories(home);
  { std::ofstream(home / ".netrc") << "machine calendar.google.com login me password secret\n"; }
  std::filesystem::permissions(home / ".netrc",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ::setenv("HOME", home.c_str(), 1);

  // Characters such as `|`, `^` and `[]`, and the escapes `%40` and `%20`, are what a URL clean-up
  // would rewrite. The server echoes the request in its body, so any change would show.
  auto r = https_get(kHost, "/calendar/ical/good/a%40b|c^d/basic.ics?private=1&x=%20y&z=[]");
  // Removed before the first ASSERT, so a failed fetch does not leave the folder behind.
  std::filesystem::remove_all(home);
  ASSERT_TRUE(r.has_value()) << r.error().reason;
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("X-REQUEST:/calendar/ical/good/a%40b|c^d/basic.ics?private=1&x=%20y&z=[]\r\n"),
            std::string::npos)
      << r->body;
  EXPECT_NE(r->body.find("X-HOST:calendar.google.com\r\n"), std::string::npos);
  EXPECT_NE(r->body.find("X-AGENT:Sorvik/1.0\r\n"), std::string::npos);
  // Nothing between the colon and the line end means that the header did not arrive.
  EXPECT_NE(r->body.find("X-COOKIE:\r\n"), std::string::npos);
  EXPECT_NE(r->body.find("X-AUTH:\r\n"), std::string::npos);
}

TEST_F(HttpsGet, CapsTheBodyAtItsLimit) {
  auto exact = https_get(kHost, "/calendar/ical/exact/basic.ics");
  ASSERT_TRUE(exact.has_value()) << exact.error().reason;
  // Exactly 10 * 1024 * 1024 bytes still pass: `take_body` refuses a piece only when it is larger
  // than the room left.
  EXPECT_EQ(exact->body.size(), 10485760u);
  // Two paths lead to too_large: curl stops by itself when the announced length is beyond the
  // limit, and `take_body` stops a body that grows past it.
  for (const char* kind : {"over", "overlength"}) {
    auto r = https_get(kHost, std::string("/calendar/ical/") + kind + "/basic.ics");
    ASSERT_FALSE(r.has_value()) << kind;
    EXPECT_EQ(r.error().kind, Kind::too_large) << kind;
  }
  // A smaller limit applies the same way.
  HttpLimits small;
  small.max_body = 100;
  auto r = https_get(kHost, "/calendar/ical/good/basic.ics", small);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, Kind::too_large);
}

// These defaults apply to every call that gives no limits. The steps before the answer can use up
// 5 + 7 + 8 = 20 s, which leaves at least 20 s of the total for the answer.
TEST(HttpLimits, TheFeedsStepsAndTheirTimes) {
  const HttpLimits l;
  EXPECT_EQ(l.resolve, 5000ms);
  EXPECT_EQ(l.connect, 7000ms);
  EXPECT_EQ(l.send, 8000ms);
  EXPECT_EQ(l.receive, 12000ms);
  EXPECT_EQ(l.total, 40000ms);
}

// Each step is held to its own limit, counted from the end of the step before; the answer from
// the request and then from its last piece.
TEST(HttpLimits, EachStepOverrunsOnlyItsOwnLimit) {
  using ms = std::chrono::milliseconds;
  using std::nullopt;
  struct Case {
    const char* what;
    FetchProgress at;
    bool passed;
  };
  // Times stand in the order now, resolved, connected, sent, received. A limit is itself still
  // allowed, and each overrun row lies 1 ms beyond it: a name found at 4500 gives the connection
  // until 4500 + 7000 = 11500, so 11501 fails.
  const Case cases[] = {
      {"name looked up in time", {ms(5000), nullopt, nullopt, nullopt, nullopt}, false},
      {"name too slow", {ms(5001), nullopt, nullopt, nullopt, nullopt}, true},
      {"connecting after a slow name", {ms(11000), ms(4500), nullopt, nullopt, nullopt}, false},
      {"connection too slow", {ms(11501), ms(4500), nullopt, nullopt, nullopt}, true},
      {"handshake in time", {ms(9000), ms(10), ms(1000), nullopt, nullopt}, false},
      {"handshake too slow", {ms(9001), ms(10), ms(1000), nullopt, nullopt}, true},
      {"waiting for the answer", {ms(14000), ms(10), ms(20), ms(2000), nullopt}, false},
      {"no answer", {ms(14001), ms(10), ms(20), ms(2000), nullopt}, true},
      {"a piece came lately", {ms(30000), ms(10), ms(20), ms(2000), ms(18000)}, false},
      {"nothing since the last piece", {ms(30001), ms(10), ms(20), ms(2000), ms(18000)}, true},
      // A step read as zero was still done when a later one was reached.
      {"connected, no name time", {ms(9000), nullopt, ms(1000), nullopt, nullopt}, false},
      {"sent, no earlier times", {ms(13000), nullopt, nullopt, ms(1000), nullopt}, false},
  };
  const HttpLimits limits;
  // In the last two rows a missing time is taken from the next later step. With only `sent` at
  // 1000, now 13000 gives 12000 since the request, just within `receive`; without that fallback
  // the fetch would seem stuck at the name, with 13000 over its 5000.
  for (const Case& c : cases) EXPECT_EQ(step_limit_passed(limits, c.at), c.passed) << c.what;
}

// A server that takes the connection but never answers the TLS handshake.
TEST_F(HttpsGet, AHandshakeThatNeverEndsFailsAtTheSendLimit) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  // Nothing ever calls accept: the system completes the connection from the backlog, so curl gets
  // a peer but no answer to its handshake.
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t size = sizeof at;
  // The port was left at 0, so the system picked a free one, read back here. The empty host and
  // port in the variable set next match any request.
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);
  ::setenv("SORVIK_TEST_CONNECT_TO", ("::127.0.0.1:" + std::to_string(ntohs(at.sin_port))).c_str(), 1);
  HttpLimits quick;
  // The handshake counts towards `send`, measured from the moment `check_steps` first sees a
  // socket with a peer. That check may run only about once a second, so the end can come somewhat
  // after 1 s.
  quick.send = 1s;
  auto start = std::chrono::steady_clock::now();
  auto r = https_get(kHost, "/calendar/ical/good/basic.ics", quick);
  auto took = std::chrono::steady_clock::now() - start;
  ::close(listener);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, Kind::no_connection);
  // Ended by its own limit, well before the connection's 7 s or the connect phase's 13 s.
  EXPECT_LT(took, 5s);
}

TEST_F(HttpsGet, SlowOrBrokenServersFailAsNoConnection) {
  HttpLimits quick;
  quick.receive = 1s;
  quick.total = 3s;
  HttpLimits trickle;  // a piece every second: within the answer's limit, not the whole one
  trickle.total = 2s;
  struct Case {
    const char* kind;
    HttpLimits limits;
  };
  // The causes differ (a step's limit, the total limit, a transfer broken off) but the kind is the
  // same. Even after a status 200, https_get gives a failure unless curl finished without error,
  // so part of a body is never returned as a whole one.
  for (const Case& c : {Case{"stall", quick}, Case{"silent", quick}, Case{"trickle", trickle}, Case{"cut", {}}}) {
    auto start = std::chrono::steady_clock::now();
    auto r = https_get(kHost, std::string("/calendar/ical/") + c.kind + "/basic.ics", c.limits);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r.has_value()) << c.kind;
    EXPECT_EQ(r.error().kind, Kind::no_connection) << c.kind;
    // Below the default `receive` of 12 s, so a fetch that ignored its shorter limits and waited
    // that long would fail here.
    EXPECT_LT(took, 10s) << c.kind;
  }
}

TEST_F(HttpsGet, ChecksThePeerAndTheHostName) {
  // The certificate does not name www.google.com.
  auto wrong_name = https_get("www.google.com", "/calendar/ical/good/basic.ics");
  ASSERT_FALSE(wrong_name.has_value());
  EXPECT_EQ(wrong_name.error().kind, Kind::no_connection);

  // Without the test authority the server is not trusted.
  ::unsetenv("SORVIK_TEST_CA_FILE");
  // Only the authority is withdrawn, so curl falls back on its default ones, which did not sign
  // the test certificate.
  auto untrusted = https_get(kHost, "/calendar/ical/good/basic.ics");
  ASSERT_FALSE(untrusted.has_value());
  EXPECT_EQ(untrusted.error().kind, Kind::no_connection);
}

TEST_F(HttpsGet, FailuresNeverNameTheAddress) {
  constexpr std::string_view secret = "s3cr3t-t0ken";
  HttpLimits quick;
  quick.receive = 1s;
  std::string target = "/calendar/ical/stall/" + std::string(secret) + ".ics";
  auto stalled = https_get(kHost, target, quick);
  ASSERT_FALSE(stalled.has_value());
  // The reason is curl's fixed text for the error code, which has no place for a path.
  EXPECT_EQ(stalled.error().reason.find(secret), std::string::npos) << stalled.error().reason;

  ::setenv("SORVIK_TEST_CONNECT_TO", "::127.0.0.1:1", 1);  // nothing listens there
  auto refused = https_get(kHost, target);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, Kind::no_connection);
  EXPECT_EQ(refused.error().reason.find(secret), std::string::npos) << refused.error().reason;
  // The host is part of the address too, and curl's detailed messages can name it; https_get sets
  // no buffer for them.
  EXPECT_EQ(refused.error().reason.find("google"), std::string::npos) << refused.error().reason;
}

TEST_F(HttpsGet, RefusesWhatIsNoPath) {
  // Both are turned down before a curl handle exists. Without its leading slash the second would
  // run into the host name, as `calendar.google.comcalendar/ical/...`, and so ask a different
  // host.
  for (std::string_view target : {"", "calendar/ical/good/basic.ics"}) {
    auto r = https_get(kHost, target);
    ASSERT_FALSE(r.has_value()) << target;
    EXPECT_EQ(r.error().kind, Kind::no_connection);
  }
  EXPECT_FALSE(https_get("", "/calendar/ical/good/basic.ics").has_value());
}

}  // namespace
}  // namespace sorvik::platform
