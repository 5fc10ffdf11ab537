/*
 * Tests the runner at three levels: `run` over streams in memory, HeadlessShell with a worker
 * thread, and the built program started as a child process. run_text and spawn_invoke each feed a
 * whole input and hand back the whole output with the status, so the tests compare complete texts.
 * InvokeProgram gives each of its tests a new data home, passed to the child in XDG_DATA_HOME. The
 * memory test uses files in place of pipes and compares the peaks of two runs of different length.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "headless.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace sorvik::invoke {
namespace {

// Runs `run` over an input text and gives the output and the status.
std::pair<std::string, int> run_text(const std::string& input, const Options& options = {}) {
  // fmemopen wants a pointer to non-const, but a stream opened with "r" only reads from it.
  std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  int status = run(in, out, options);
  std::fclose(in);
  // open_memstream brings `data` and `size` up to date on a flush or close, so the stream is
  // closed before they are read. The buffer then belongs to the caller, who frees it.
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return {text, status};
}

// Eight input lines give seven answers, because the blank one is skipped. "storage " with its
// trailing space is looked up as written and not found, which shows that names are not trimmed.
TEST(InvokeRunner, OneLinePerCallInOrder) {
  auto [out, status] = run_text(
      "{\"cmd\": \"focus_sleep\"}\n"
      "\n"
      "{\"cmd\": \"storage \", \"args\": {}}\n"
      "{\"cmd\": \"storage\", \"args\": {\"request\": 5}}\n"
      "{\"cmd\": \"watch_focus\", \"args\": {\"deadline\": 0}}\n"
      "{\"cmd\": \"set_startup\", \"args\": [\"on\"]}\n"
      "{\"cmd\": \"shot_copy\", \"bytes_b64\": \"AQID\"}\n"
      "{\"cmd\": \"open_note_link\", \"bytes_b64\": \"\"}\n");
  // Five of the calls are refused, yet the status stays 0: a refusal is an answer, and only a line
  // that is no call changes the status.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "{\"ok\":0}\n"
            "{\"err\":\"Command storage  not found\"}\n"
            "{\"err\":\"invalid args `request` for command `storage`: invalid type: integer `5`, expected internally "
            "tagged enum Request\"}\n"
            "{\"ok\":null}\n"
            "{\"err\":\"invalid args `mode` for command `set_startup`: command set_startup missing required key "
            "mode\"}\n"
            "{\"err\":\"Нет доступа\"}\n"
            "{\"err\":\"invalid args `url` for command `open_note_link`: command open_note_link expected a value for "
            "key url but the IPC call used a bytes payload\"}\n");
}

// The label in Options reaches the commands as the calling window. Both calls are refused for
// "quick", and again the status stays 0.
TEST(InvokeRunner, CallsAsTheGivenWindow) {
  auto [out, status] = run_text(
      "{\"cmd\": \"storage\", \"args\": {\"request\": {\"type\": \"load\"}}}\n"
      "{\"cmd\": \"calendars\", \"args\": {\"portable\": false, \"request\": {\"type\": \"list\"}}}\n",
      Options{"quick"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "{\"err\":\"Нет доступа к данным\"}\n{\"err\":\"Нет доступа к данным\"}\n");
}

// The seven lines fail at different checks of read_line: the parse, the object, a missing `cmd`,
// one that is no string, an unknown key, bad Base64, and both kinds of payload at once.
TEST(InvokeRunner, StopsAtALineThatIsNoCall) {
  for (const char* line : {"not json", "[1]", "{\"args\": {}}", "{\"cmd\": 5}", "{\"cmd\": \"x\", \"extra\": 1}",
                           "{\"cmd\": \"shot_copy\", \"bytes_b64\": \"**\"}",
                           "{\"cmd\": \"shot_copy\", \"bytes_b64\": \"AQID\", \"args\": {}}"}) {
    // The bad line stands between two good calls. A single {"ok":0} in the output shows that the
    // first answer was kept and the third line was not run.
    auto [out, status] =
        run_text(std::string("{\"cmd\": \"focus_sleep\"}\n") + line + "\n{\"cmd\": \"focus_sleep\"}\n");
    EXPECT_EQ(status, 2) << line;
    EXPECT_EQ(out, "{\"ok\":0}\n") << line;
  }
}

TEST(HeadlessShell, EventsAndAnswersFromWorkersReachTheLoopInOrder) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  {
    // The inner block destroys the shell before `out` is closed, since the shell may still print
    // while it finishes.
    HeadlessShell shell(out);
    // A plain bool is enough: the posted work sets it and pump_until reads it, both on this
    // thread.
    bool done = false;
    shell.spawn_blocking([&] {
      // All three posts come from one worker, so they enter the queue in this order and are
      // printed in it.
      shell.emit("main", "backup-progress", "[1,2]");
      shell.emit_all("reminder-error", "\"Ошибка \\\"x\\\"\"");
      shell.post_to_main([&] {
        shell.print("{\"ok\":null}");
        done = true;
      });
    });
    shell.pump_until([&] { return done; });
    // Work posted on the loop's own thread runs at once.
    bool ran = false;
    EXPECT_TRUE(shell.post_to_main([&] { ran = true; }));
    EXPECT_TRUE(ran);
    // With no worker busy and the queue empty, finish closes the shell; the post after it is
    // dropped and answers false.
    shell.finish();
    EXPECT_FALSE(shell.post_to_main([] {}));
  }
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  EXPECT_EQ(text,
            "{\"event\":\"backup-progress\",\"payload\":[1,2],\"window\":\"main\"}\n"
            "{\"event\":\"reminder-error\",\"payload\":\"Ошибка \\\"x\\\"\"}\n"
            "{\"ok\":null}\n");
}

// The real program: input on a pipe, output read to its end.
struct Finished {
  std::string out;
  // Stays -1 when the program could not be started, and is -1 too when a signal ended it.
  int status = -1;
};

Finished spawn_invoke(const std::vector<std::string>& args, const std::string& input,
                      const std::vector<std::string>& env_extra) {
  int in[2], out[2];
  // With O_CLOEXEC the child keeps only the copies that dup2 makes as its descriptors 0 and 1. If
  // it inherited the writing end of its own input, it would never see that input end.
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> argv_s{SORVIK_INVOKE_PATH};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of argv_s, so that vector must be complete before they are
  // taken: growing it would move the strings. The same holds for env_s and envp below.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e != nullptr; ++e) env_s.emplace_back(*e);
  env_s.insert(env_s.end(), env_extra.begin(), env_extra.end());
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, SORVIK_INVOKE_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // As long as this process held a writing end of the output pipe, the read loop below would not
  // reach the end.
  close(out[1]);
  Finished f;
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    ADD_FAILURE() << "cannot start " << SORVIK_INVOKE_PATH;
    return f;
  }
  // The input is small enough for the pipe, so writing it all first cannot block for ever.
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Closing the pipe is what ends the input, and so the program's loop over lines.
  close(in[1]);
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) f.out.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int wstatus = 0;
  // Waits only after the output has been read to its end, so the child cannot be stuck on a full
  // pipe meanwhile.
  waitpid(pid, &wstatus, 0);
  f.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return f;
}

// Each test gets its own temporary data home, so stores made by one test are not seen by another.
class InvokeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sorvik-invoke-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, which is why `tmpl` is an array and not
    // a pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  std::vector<std::string> env() const { return {"XDG_DATA_HOME=" + home_.string()}; }
  std::filesystem::path home_;
};

// Phase 256 is one above the largest u8, 255, and is refused with the decoder's text; the calls
// after it are still answered.
TEST_F(InvokeProgram, AnswersEachLine) {
  Finished f = spawn_invoke({},
                            "{\"cmd\":\"focus_sleep\",\"args\":{}}\n"
                            "{\"cmd\":\"storage\",\"args\":{\"request\":{\"type\":\"load\"}}}\n"
                            "{\"cmd\":\"focus_sync\",\"args\":{\"phase\":256,\"snapshot\":null}}\n"
                            "{\"cmd\":\"quick_hide\",\"bytes_b64\":\"AA==\"}\n",
                            env());
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.out,
            "{\"ok\":0}\n"
            "{\"ok\":null}\n"
            "{\"err\":\"invalid args `phase` for command `focus_sync`: invalid value: integer `256`, expected u8\"}\n"
            "{\"ok\":null}\n");
}

// Covers both spellings of the option. The same request is refused for "focus-mini" and answered
// for "main", so the label does reach the command.
TEST_F(InvokeProgram, WindowOption) {
  const std::string input = "{\"cmd\":\"storage\",\"args\":{\"request\":{\"type\":\"load\"}}}\n";
  EXPECT_EQ(spawn_invoke({"--window", "focus-mini"}, input, env()).out, "{\"err\":\"Нет доступа к данным\"}\n");
  EXPECT_EQ(spawn_invoke({"--window=main"}, input, env()).out, "{\"ok\":null}\n");
}

TEST_F(InvokeProgram, UsageErrors) {
  EXPECT_EQ(spawn_invoke({"--frobnicate"}, "", env()).status, 2);
  // Without a value after it, `--window` falls through to the usage text and status 2.
  EXPECT_EQ(spawn_invoke({"--window"}, "", env()).status, 2);
  Finished help = spawn_invoke({"--help"}, "", env());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: sorvik-invoke"), std::string::npos);
  // Here the 2 comes from `run`, which stops at the second line, and not from the options.
  EXPECT_EQ(spawn_invoke({}, "{\"cmd\":\"focus_sleep\"}\n{oops\n", env()).status, 2);
}

// Runs the program over `calls` asynchronous calls read from a file and gives its peak resident
// memory in KiB and the number of answers.
std::pair<long, std::size_t> peak_over_async_calls(const std::filesystem::path& home, int calls) {
  // Files stand in for pipes here: a parent that wrote thousands of calls before reading would
  // block once both pipes were full.
  const std::filesystem::path input = home / "calls.jsonl", output = home / "answers.jsonl";
  {
    std::FILE* f = std::fopen(input.c_str(), "w");
    for (int i = 0; i < calls; ++i)
      std::fputs(i % 2 ? "{\"cmd\":\"shot_start\",\"args\":{\"mode\":\"area\"}}\n"
                       : "{\"cmd\":\"storage\",\"args\":{\"request\":{\"type\":\"info\"}}}\n",
                 f);
    std::fclose(f);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  // O_TRUNC matters because both runs share one home: answers left from the first would be counted
  // in the second.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string path = SORVIK_INVOKE_PATH, data = "XDG_DATA_HOME=" + home.string();
  char* argv[] = {path.data(), nullptr};
  // Under the address sanitizer freed memory waits in a quarantine, which would look like growth.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string sanitizer = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=0";
  std::vector<char*> envp;
  // The inherited setting is left out, since its text is already part of `sanitizer` and the name
  // should appear once.
  for (char** e = environ; *e != nullptr; ++e)
    if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) envp.push_back(*e);
  envp.push_back(data.data());
  envp.push_back(sanitizer.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << path;
    return {0, 0};
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child. On Linux ru_maxrss is in KiB, the unit of kSlack.
  wait4(pid, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::size_t answers = 0;
  std::FILE* f = std::fopen(output.c_str(), "r");
  // Adds one for each newline, so an event line would count as well; the caller's exact numbers
  // hold only if answers alone are printed.
  for (int c; f != nullptr && (c = std::fgetc(f)) != EOF;) answers += c == '\n';
  if (f != nullptr) std::fclose(f);
  return {usage.ru_maxrss, answers};
}

TEST_F(InvokeProgram, MemoryStaysFlatOverManyAsynchronousCalls) {
  auto [few, few_answers] = peak_over_async_calls(home_, 1000);
  auto [many, many_answers] = peak_over_async_calls(home_, 10000);
  // The counts keep a run that failed early from passing as a thrifty one: a program that does not
  // start gives a peak of 0 and no answers.
  EXPECT_EQ(few_answers, 1000u);
  EXPECT_EQ(many_answers, 10000u);
  // Ten times the calls may not cost more than a few MiB: nothing is kept per finished call (a
  // thread kept per call costs some 8 KiB each). The sanitizer's allocator keeps more for itself.
#ifdef __SANITIZE_ADDRESS__
  constexpr long kSlack = 16 * 1024;
#else
  // 4096 KiB. The 9,000 extra calls at 8 KiB each would add 72,000 KiB, far beyond it.
  constexpr long kSlack = 4 * 1024;
#endif
  EXPECT_LT(many, few + kSlack) << "peak " << few << " KiB after 1,000 calls, " << many << " KiB after 10,000";
}

// Four calls print five lines, as the accepted link gives a launch line before its answer. The
// expected link also shows the scheme and host in lower case and the path percent-encoded.
TEST(InvokeRunner, NoteLinksAreOpenedOnlyForTheMainWindowAndOnlyOnTheWeb) {
  const std::string input =
      "{\"cmd\": \"open_note_link\", \"args\": {\"url\": \"not a link\"}}\n"
      "{\"cmd\": \"open_note_link\", \"args\": {\"url\": \"mailto:me@example.com\"}}\n"
      "{\"cmd\": \"open_note_link\", \"args\": {\"url\": \"file:///etc/passwd\"}}\n"
      "{\"cmd\": \"open_note_link\", \"args\": {\"url\": \"HTTPS://Example.com/Путь?q=1\"}}\n";
  auto [out, status] = run_text(input);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "{\"err\":\"Некорректная ссылка\"}\n"
            "{\"err\":\"Доступны только веб-ссылки\"}\n"
            "{\"err\":\"Доступны только веб-ссылки\"}\n"
            "{\"launch\":\"https://example.com/%D0%9F%D1%83%D1%82%D1%8C?q=1\"}\n"
            "{\"ok\":null}\n");
  // Another window: the parse still comes first.
  Options quick;
  quick.window = "quick";
  // The web link that was opened before is now refused with the same text as a wrong scheme, and
  // no launch line appears.
  std::tie(out, status) = run_text(input, quick);
  EXPECT_EQ(out,
            "{\"err\":\"Некорректная ссылка\"}\n"
            "{\"err\":\"Доступны только веб-ссылки\"}\n"
            "{\"err\":\"Доступны только веб-ссылки\"}\n"
            "{\"err\":\"Доступны только веб-ссылки\"}\n");
}

}  // namespace
}  // namespace sorvik::invoke
