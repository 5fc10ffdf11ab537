// The calendars command through the real program: sorvik-invoke processes against a local TLS
// server that stands in for the calendar services.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "json/writer.hpp"
#include "platform/core/https_test_server.hpp"

// Feeds batches of JSON commands, one per line, to real sorvik-invoke processes and compares the
// answer lines, which come back in the same order. The fixture gives each test a temporary root,
// Program starts a process, and its lines() waits for the end and reads the output. Between
// processes, state lives on only in the data folders under that root. Within a batch, a storage
// load has to precede the calendar commands, since they are refused until the store is open. Tests
// that fetch feeds also start a local HTTPS server, to which the environment redirects both
// calendar hosts.
extern char** environ;

namespace sorvik::invoke {
namespace {

namespace fs = std::filesystem;

// The tests expect this one text in several situations: the store is not open, the portable flag
// does not match the open store, or the calendar id is unknown.
constexpr std::string_view kUnavailable = "Календарь недоступен. Откройте список заново.";
constexpr std::string_view kOtherUser =
    "Данные календаря недоступны этому пользователю Linux. Подключите календарь заново.";
constexpr std::string_view kBadAddress = "Вставьте ссылку iCal из настроек Google или Яндекс Календаря.";
constexpr std::string_view kAlreadyAdded = "Этот календарь уже подключён.";
// The line breaks and Cyrillic text must survive JSON escaping both ways, as the cache answer is
// compared with this exact string.
const std::string kIcal = "BEGIN:VCALENDAR\r\nSUMMARY:Встреча\r\nEND:VCALENDAR\r\n";

// The result includes the surrounding quotation marks, so callers place it directly after a colon.
std::string quote(std::string_view s) {
  std::string out;
  json::append_escaped(out, s);
  return out;
}

// The request is pasted in as raw JSON, which lets tests send wrongly typed values. The closing
// newline ends the command, so results can be joined into a batch.
std::string calendars(std::string_view request, bool portable = false) {
  return std::string(R"({"cmd":"calendars","args":{"portable":)") + (portable ? "true" : "false") + R"(,"request":)" +
         std::string(request) + "}}\n";
}

// The feed's text travels with the request, so adding needs no server.
std::string add(std::string_view url) {
  return calendars(R"({"type":"add","name":"Работа","color":"#336699","url":)" + quote(url) + R"(,"text":)" +
                   quote(kIcal) + "}");
}

// Fetches by address alone, without a subscription or an id.
std::string fetch_url(std::string_view url) { return calendars(R"({"type":"fetch","url":)" + quote(url) + "}"); }

// One sorvik-invoke process: its input from a file, its output to one.
class Program {
 public:
  // Returns as soon as the process is started and does not wait for it, so several can run at
  // once. The shared counter keeps their files apart.
  Program(const fs::path& folder, const std::string& input, std::vector<std::string> env, std::string window = "main")
      : out_(folder / ("out-" + std::to_string(++count_))) {
    // The counter was already raised for out_, so input and output carry the same number. The
    // stream below closes at the end of its block, before the process starts reading.
    fs::path in = folder / ("in-" + std::to_string(count_));
    { std::ofstream(in, std::ios::binary) << input; }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn takes pointers to mutable characters, so the arguments are held in local strings
    // that outlive the call.
    std::string path = SORVIK_INVOKE_PATH, flag = "--window=" + window;
    char* argv[] = {path.data(), flag.data(), nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view v = *e;
      // Dropping these two variables keeps the child from finding the session bus of whoever runs
      // the tests through them.
      if (v.starts_with("DBUS_SESSION_BUS_ADDRESS=") || v.starts_with("XDG_RUNTIME_DIR=")) continue;
      envp.push_back(*e);
    }
    // Only pointers are stored; env is the constructor's own copy and lives until the spawn is
    // done.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // After a failed start lines() skips the wait and returns no lines, which the tests' size
    // checks then report.
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // The answer lines, once the program has ended.
  std::vector<std::string> lines() {
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      // Exit status 0 is expected even when commands were refused: errors travel in the answer
      // lines, not in the status.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      // Marks the process as collected, so a second call only reads the file again.
      pid_ = -1;
    }
    std::ifstream in(out_, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  static inline int count_ = 0;
  fs::path out_;
  pid_t pid_ = -1;
};

std::string err(std::string_view text) { return "{\"err\":" + quote(text) + "}"; }

class InvokeCalendars : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sorvik-invoke-calendars-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> env(std::string_view user = "one") const {
    // A user here is just a separate data folder under the root; the processes all run under the
    // same Linux account.
    std::vector<std::string> e = {"XDG_DATA_HOME=" + (root_ / user).string()};
    // Without a server no redirection is set, so tests that need one create it before their first
    // fetch.
    if (server_) {
      // Both real hosts are served by the local server.
      e.push_back("SORVIK_TEST_CONNECT_TO=calendar.google.com:443:127.0.0.1:" + server_->port() +
                  ",calendar.yandex.ru:443:127.0.0.1:" + server_->port());
      e.push_back("SORVIK_TEST_CA_FILE=" + server_->ca_file());
    }
    return e;
  }
  std::vector<std::string> run(const std::string& input, std::string_view user = "one", std::string window = "main") {
    return Program(root_, input, env(user), std::move(window)).lines();
  }
  // Opens the store of the user's standard folder; false while the storage command cannot.
  bool open_store(std::string_view user = "one") {
    auto lines = run(R"({"cmd":"storage","args":{"request":{"type":"load"}}})"
                     "\n",
                     user);
    return lines.size() == 1 && lines[0].starts_with("{\"ok\":");
  }
  // The store's active folder, from the storage information.
  fs::path active_folder(std::string_view user = "one") {
    auto lines = run(R"({"cmd":"storage","args":{"request":{"type":"info"}}})"
                     "\n",
                     user);
    // A fatal assertion cannot be used in a function that returns a value, so a failure ends in an
    // empty path, which the caller asserts against.
    EXPECT_EQ(lines.size(), 1u);
    auto v = json::parse(lines.empty() ? "null" : lines[0]);
    const json::Value* ok = v ? v->find("ok") : nullptr;
    const json::Value* folder = ok ? ok->find("folder") : nullptr;
    return folder && folder->is_string() ? fs::path(folder->as_string()) : fs::path();
  }

  fs::path root_;
  std::unique_ptr<testing::HttpsTestServer> server_;
};

TEST_F(InvokeCalendars, RefusedBeforeTheStoreIsOpenAndFromOtherWindows) {
  auto lines = run(calendars(R"({"type":"list"})") + calendars(R"({"type":"preferences"})", true) +
                   calendars(R"({"type":"fetch","id":1,"url":"x"})") + calendars(R"({"type":"cache","id":12.5})") +
                   R"({"cmd":"calendars","args":{"portable":"no","request":{"type":"list"}}})"
                   "\n");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], err(kUnavailable));
  EXPECT_EQ(lines[1], err(kUnavailable));
  // The unusable address draws no complaint of its own here, because the closed store is reported
  // instead.
  EXPECT_EQ(lines[2], err(kUnavailable));
  // Malformed arguments are reported even while the store is closed, so they are checked ahead of
  // its state.
  EXPECT_EQ(lines[3], err("invalid args `request` for command `calendars`: invalid type: floating point `12.5`, "
                          "expected i64"));
  EXPECT_EQ(lines[4], err("invalid args `portable` for command `calendars`: invalid type: string \"no\", "
                          "expected a boolean"));
  // Another window gets a different refusal, one about access.
  EXPECT_EQ(run(calendars(R"({"type":"list"})"), "one", "quick"),
            std::vector<std::string>{err("Нет доступа к данным")});
  // Refused commands must not leave a calendar database behind.
  EXPECT_FALSE(fs::exists(root_ / "one" / "local.sorvik.desktop" / "data" / "calendars.sqlite3"));
}

TEST_F(InvokeCalendars, SubscribeFetchAndKeepFeeds) {
  if (!testing::kTestBuild) GTEST_SKIP() << "needs a build with SORVIK_AUTOMATION";
  if (!open_store()) GTEST_SKIP() << "the storage command does not open the store in this build yet";
  server_ = std::make_unique<testing::HttpsTestServer>();
  ASSERT_TRUE(server_->running());
  // substr(5) drops "https", so "webcal" + "://calendar.google.com/..." gives the same address
  // under the other scheme.
  const std::string google = "https://calendar.google.com/calendar/ical/good/private-1/basic.ics";
  auto lines = run(R"({"cmd":"storage","args":{"request":{"type":"load"}}})"
                   "\n" +
                   calendars(R"({"type":"list"})") + calendars(R"({"type":"preferences"})") +
                   calendars(R"({"type":"list"})", true) + fetch_url("webcal" + google.substr(5) + "?q=1") +
                   add("webcal" + google.substr(5)) + add(google) +
                   add("https://calendar.google.com:443/calendar/ical/good/private-1/basic.ics") +
                   add("https://calendar.google.com/calendar/ical/good/private-1/basic.ics#frag") +
                   add("https://me@calendar.google.com/calendar/ical/good/private-1/basic.ics") +
                   calendars(R"({"type":"fetch","id":1})") + calendars(R"({"type":"cache","id":1})") +
                   calendars(R"({"type":"configure","value":{"hide":[1]}})") + calendars(R"({"type":"preferences"})") +
                   calendars(R"({"type":"edit","id":1,"name":"  Дом ","color":"#ABCDEF","visible":false})") +
                   calendars(R"({"type":"edit","id":5,"name":"x","color":"#ABCDEF","visible":false})") +
                   calendars(R"({"type":"list"})"));
  // One answer to the load and sixteen to the calendar commands; the indexes below follow the
  // order of the batch.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[1], R"({"ok":[]})");
  EXPECT_EQ(lines[2], R"({"ok":{}})");
  EXPECT_EQ(lines[3], err(kUnavailable));  // the store is open in the standard mode
  // The answer contains the requested path, which shows that a webcal address is fetched from the
  // HTTPS server with its query intact.
  EXPECT_NE(lines[4].find("X-REQUEST:/calendar/ical/good/private-1/basic.ics?q=1"), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5], R"({"ok":{"id":1,"provider":"Google"}})");
  // The feed was added as webcal and is offered again as https: both spellings count as one
  // calendar.
  EXPECT_EQ(lines[6], err(kAlreadyAdded));
  // An explicit port, a fragment and a user name are each refused, even though the rest of the
  // address is already subscribed.
  EXPECT_EQ(lines[7], err(kBadAddress));
  EXPECT_EQ(lines[8], err(kBadAddress));
  EXPECT_EQ(lines[9], err(kBadAddress));
  // The doubled backslashes match the escaped line break in the JSON answer. Finding it right
  // after the path proves that the stored address is requested without a query.
  EXPECT_NE(lines[10].find("X-REQUEST:/calendar/ical/good/private-1/basic.ics\\r\\n"), std::string::npos) << lines[10];
  // Still the text given when adding: the fetch just before returned other content and did not
  // replace it.
  EXPECT_EQ(lines[11], "{\"ok\":" + quote(kIcal) + "}");
  EXPECT_EQ(lines[12], R"({"ok":null})");
  EXPECT_EQ(lines[13], R"({"ok":{"rules":{"hide":[1]}}})");
  EXPECT_EQ(lines[14], R"({"ok":null})");
  EXPECT_EQ(lines[15], err(kUnavailable));
  // The name was sent with spaces around it and comes back trimmed.
  EXPECT_NE(lines[16].find(R"("name":"Дом","provider":"Google")"), std::string::npos) << lines[16];
  EXPECT_NE(lines[16].find(R"("visible":false)"), std::string::npos) << lines[16];
}

TEST_F(InvokeCalendars, EveryFetchMessage) {
  if (!testing::kTestBuild) GTEST_SKIP() << "needs a build with SORVIK_AUTOMATION";
  if (!open_store()) GTEST_SKIP() << "the storage command does not open the store in this build yet";
  server_ = std::make_unique<testing::HttpsTestServer>();
  ASSERT_TRUE(server_->running());
  struct Case {
    // Goes into the address as a path segment, by which the local server picks its behaviour.
    const char* kind;
    std::string answer;
  };
  std::vector<Case> cases = {
      {"moved", err("Сервис не выдал календарь (HTTP 301). Проверьте ссылку iCal.")},
      {"found", err("Сервис не выдал календарь (HTTP 302). Проверьте ссылку iCal.")},
      {"missing", err("Сервис не выдал календарь (HTTP 404). Проверьте ссылку iCal.")},
      {"busy", err("Слишком много запросов. Попробуйте позже.")},
      {"broken", err("Сервис календаря временно недоступен.")},
      {"unavailable", err("Сервис календаря временно недоступен.")},
      {"over", err("Размер календаря превышает 10 МБ.")},
      {"latin", err(kBadAddress)},
      {"page", err("Не удалось прочитать iCal. Проверьте ссылку экспорта.")},
      {"cut", err("Нет связи с календарём. Проверьте подключение и повторите попытку.")},
      // With the real limits: nothing arrives for twelve seconds.
      {"silent", err("Нет связи с календарём. Проверьте подключение и повторите попытку.")},
  };
  std::string input = R"({"cmd":"storage","args":{"request":{"type":"load"}}})"
                      "\n";
  for (const Case& c : cases)
    input += fetch_url(std::string("https://calendar.google.com/calendar/ical/") + c.kind + "/basic.ics");
  // A good feed from the other host comes last, showing that the failures before it do not spoil
  // later fetches.
  input += fetch_url("https://calendar.yandex.ru/export/exact");
  auto start = std::chrono::steady_clock::now();
  auto lines = run(input);
  // Leaves room for the twelve silent seconds but catches a fetch that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
  // Eleven cases plus the load and the final good feed make 13 lines, so the answer to case i
  // stands at i + 1.
  ASSERT_EQ(lines.size(), cases.size() + 2);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i + 1], cases[i].answer) << cases[i].kind;
  EXPECT_TRUE(lines.back().starts_with("{\"ok\":\"BEGIN:VCALENDAR")) << lines.back().substr(0, 80);
}

// Programs started together: the store's own lock lets one in at a time, and whichever gets the
// store second finds the feed already there. Exactly one add succeeds.
TEST_F(InvokeCalendars, ProgramsAddingOneFeedAtOnce) {
  if (!open_store()) GTEST_SKIP() << "the storage command does not open the store in this build yet";
  const std::string load = R"({"cmd":"storage","args":{"request":{"type":"load"}}})"
                           "\n";
  const std::string url = "https://calendar.yandex.ru/export/ics.xml?private_token=same";
  std::vector<std::unique_ptr<Program>> programs;
  // All four start before any is waited for. Even ones use webcal and odd ones https, so they
  // compete for the same feed under two spellings.
  for (int i = 0; i < 4; ++i)
    programs.push_back(std::make_unique<Program>(root_, load + add(i % 2 ? url : "webcal" + url.substr(5)), env()));
  int added = 0;
  for (auto& p : programs) {
    auto lines = p->lines();
    ASSERT_EQ(lines.size(), 2u);
    if (lines[1] == R"({"ok":{"id":1,"provider":"Яндекс"}})") {
      ++added;
    } else {
      // A losing program either finds the feed present or could not open the store at all, which
      // makes its add unavailable.
      EXPECT_TRUE(lines[1] == err(kAlreadyAdded) || lines[1] == err(kUnavailable)) << lines[1];
    }
  }
  EXPECT_EQ(added, 1);
  // A later process must still find the feed, so the successful add reached the disk.
  auto again = run(load + add(url));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1], err(kAlreadyAdded));
}

TEST_F(InvokeCalendars, AnotherUsersFileGivesTheProtectionText) {
  if (!open_store("one") || !open_store("two")) GTEST_SKIP() << "the storage command does not open the store yet";
  const std::string load = R"({"cmd":"storage","args":{"request":{"type":"load"}}})"
                           "\n";
  auto first = run(load + add("https://calendar.google.com/calendar/ical/a/basic.ics"), "one");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(first[1], R"({"ok":{"id":1,"provider":"Google"}})");
  fs::path from = active_folder("one"), to = active_folder("two");
  ASSERT_FALSE(from.empty());
  ASSERT_FALSE(to.empty());
  fs::create_directories(to);
  // Each run has waited for its process to end, so no program from this test has either database
  // open during the copy.
  fs::copy_file(from / "calendars.sqlite3", to / "calendars.sqlite3", fs::copy_options::overwrite_existing);
  auto lines =
      run(load + calendars(R"({"type":"list"})") + calendars(R"({"type":"cache","id":1})") +
              calendars(R"({"type":"fetch","id":1})") + add("https://calendar.google.com/calendar/ical/b/basic.ics"),
          "two");
  ASSERT_EQ(lines.size(), 5u);
  // The list still shows the name in the copied file, while reading the cached text, fetching and
  // adding are refused.
  EXPECT_NE(lines[1].find(R"("name":"Работа")"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], err(kOtherUser));
  EXPECT_EQ(lines[3], err(kOtherUser));
  // The address differs from the one stored, so the refusal cannot be mistaken for the duplicate
  // check.
  EXPECT_EQ(lines[4], err(kOtherUser));
}

}  // namespace
}  // namespace sorvik::invoke
