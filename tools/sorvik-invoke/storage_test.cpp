// The storage command end to end: sorvik-invoke processes on a data folder in a temporary place.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/wiping_buffer.hpp"
#include "platform/core/files.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace sorvik::invoke {
namespace {

namespace fs = std::filesystem;

// A workspace with one board, one column and one item, whose name is `task`. The tests recognise a
// stored state by that name. It goes in unescaped, so it must hold no quotes or backslashes.
std::string workspace_json(std::string_view task) {
  return R"({"version":1,"current":0,"design":{"light":false,"compact":false,"covers":true,"key":"#8062ee",)"
         R"("hidden":false,"closeToTray":true},"boards":[{"id":"b1","name":"Доска","symbol":"board","fav":false,)"
         R"("cols":[{"name":"Сделать","color":"","stage":"todo","collapsed":false}],"items":[{"id":"t1","name":")" +
         std::string(task) +
         R"(","col":0,"tag":"","p":0,"due":"","desc":"","art":"","steps":[]}]}],)"
         R"("personal":{"start":"board","inbox":[],"notes":[],"days":{},"sessions":[]},"reminders":[]})";
}

// `request` is JSON text and is put in as it is, which lets the tests send malformed requests too.
std::string storage(std::string_view request) {
  return R"({"cmd":"storage","args":{"request":)" + std::string(request) + "}}";
}

// Only adds the quotes and escapes nothing, so it fits texts without quotes, backslashes or
// control characters.
std::string jstr(std::string_view text) { return "\"" + std::string(text) + "\""; }
// The whole answer line for a refusal. Quotes inside `text` must already be escaped as they appear
// in the output.
std::string err(std::string_view text) { return R"({"err":")" + std::string(text) + "\"}"; }

// One running sorvik-invoke, fed a line at a time.
class Invoke {
 public:
  // Starts the program with both of its standard streams on pipes and leaves it running, so a test
  // can look at the files between two calls.
  explicit Invoke(const fs::path& data_home) {
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting the writing end of its own input; otherwise
    // closing to_ would not end that input.
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> env_s;
    // An inherited XDG_DATA_HOME is left out, so the child sees the test's folder as the only
    // value.
    for (char** e = environ; *e != nullptr; ++e)
      if (!std::string_view(*e).starts_with("XDG_DATA_HOME=")) env_s.emplace_back(*e);
    env_s.push_back("XDG_DATA_HOME=" + data_home.string());
    std::vector<char*> envp;
    // Pointers are taken only when env_s is complete, because growing the vector would move its
    // strings.
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = SORVIK_INVOKE_PATH;
    char* argv[] = {path.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, SORVIK_INVOKE_PATH, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies of these ends. Holding out[1] open here would hide the end of
    // its output from read_line.
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  // A test may have called `end` already; the second call then returns at once.
  ~Invoke() { end(); }

  // Sends one line and answers the call's answer line; event lines met on the way are kept.
  std::string call(const std::string& line) {
    // The program answers each line before it reads the next and flushes what it prints, so the
    // answer can be awaited here while the input stays open.
    std::string with_end = line + "\n";
    EXPECT_EQ(write(to_, with_end.data(), with_end.size()), static_cast<ssize_t>(with_end.size()));
    for (;;) {
      std::string got = read_line();
      // The runner writes "event" as the first key of an event line, while answers start with
      // "ok", "ok_b64" or "err", so the prefix is enough to tell them apart.
      if (got.starts_with("{\"event\":")) {
        events.push_back(got);
        continue;
      }
      return got;
    }
  }
  void end() {
    if (pid_ <= 0) return;
    // Closing the input makes the program's loop end and the process finish.
    close(to_);
    close(from_);
    int status = 0;
    // Waiting for the exit matters to the tests: after it the folder is free for another process
    // and the files no longer change.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::vector<std::string> events;

 private:
  std::string read_line() {
    for (;;) {
      // One read may bring several lines, such as events with the answer behind them. The first is
      // cut off and the rest stays in buffer_ for the next call.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pollfd p{from_, POLLIN, 0};
      // After sixty seconds without data the test fails with a message instead of hanging. The
      // empty string returned is no event, so `call` hands it on and the comparison there fails as
      // well.
      if (poll(&p, 1, 60'000) <= 0) {
        ADD_FAILURE() << "no answer from sorvik-invoke";
        return {};
      }
      char buf[65536];
      ssize_t n = read(from_, buf, sizeof buf);
      // The program has ended or the read failed; the caller gets an empty line, which matches no
      // expected answer.
      if (n <= 0) return {};
      buffer_.append(buf, static_cast<std::size_t>(n));
    }
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffer_;
};

// Every test works in a temporary data home of its own. The helpers look at the files through the
// storage library itself, so they check what is on disk and not what the program says about it.
class StorageCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sorvik-storage-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path data() const { return home_ / "local.sorvik.desktop" / "data"; }
  fs::path database() const { return data() / "sorvik.sqlite3"; }
  fs::path backups() const { return data() / "backups"; }
  // Needs a listing that succeeds, since the result is used without a check.
  std::vector<BackupEntry> copies() const { return *storage::list_copies(data()); }
  // A fresh store holding a workspace whose task is `task`.
  void initialize(std::string_view task) {
    // The process lives only as long as this function, so the folder is free again when the test
    // starts its own.
    Invoke p(home_);
    // On a folder without a store `load` answers null, which is how this first call knows it
    // starts from nothing.
    ASSERT_EQ(p.call(storage(R"({"type":"load"})")), R"({"ok":null})");
    ASSERT_EQ(p.call(storage(R"({"type":"initialize","workspace":)" + workspace_json(task) + "}")), R"({"ok":null})");
  }
  bool opens_with(const fs::path& file, std::string_view password) const {
    // True only if the file opens with this password; an error of whatever kind counts as false.
    WipingBuffer p(password);
    return storage::open_workspace_db(file.string(), false, &p).has_value();
  }
  fs::path home_;
};

constexpr std::string_view kCyrillic = "пароль1234";  // ten characters, fourteen bytes
// Exactly ten characters, the least that `protect` accepts, but twenty bytes in UTF-8.
constexpr std::string_view kTenLetters = "абвгдеёжзи";

// The second `initialize` is refused, and the later load still finds the first task, so the
// refusal has left the store untouched.
TEST_F(StorageCommand, AnEmptyFolderIsInitializedOnce) {
  {
    Invoke p(home_);
    EXPECT_EQ(p.call(storage(R"({"type":"load"})")), R"({"ok":null})");
    EXPECT_EQ(p.call(storage(R"({"type":"initialize","workspace":)" + workspace_json("первая") + "}")),
              R"({"ok":null})");
    EXPECT_EQ(p.call(storage(R"({"type":"initialize","workspace":)" + workspace_json("вторая") + "}")),
              err("Хранилище уже существует"));
  }
  {
    // The block above has ended the process, so the database can be opened here directly.
    auto c = storage::open_workspace_db(database().string(), false, nullptr);
    ASSERT_TRUE(c.has_value());
    auto id = c->prepare("PRAGMA application_id");
    ASSERT_TRUE(id && id->step_row());
    EXPECT_EQ(id->integer(0), 1397904971);
    auto version = c->prepare("PRAGMA user_version");
    ASSERT_TRUE(version && version->step_row());
    EXPECT_EQ(version->integer(0), 22);
  }
  // A new process has to load before it may save, even though the store exists and has no
  // password.
  Invoke fresh(home_);
  EXPECT_EQ(fresh.call(storage(R"({"type":"save","workspace":)" + workspace_json("x") + "}")),
            err("Открытие базы не завершено"));
  std::string loaded = fresh.call(storage(R"({"type":"load"})"));
  EXPECT_NE(loaded.find("\"name\":\"первая\""), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("uploads"), std::string::npos) << loaded;
}

// The folder stays taken from the first request until the process ends. The refusal is not
// remembered: the second process tries again on each request and succeeds once the first has gone.
TEST_F(StorageCommand, ASecondProcessFindsTheFolderBusy) {
  Invoke first(home_);
  ASSERT_EQ(first.call(storage(R"({"type":"load"})")), R"({"ok":null})");
  Invoke second(home_);
  EXPECT_EQ(second.call(storage(R"({"type":"info"})")),
            err("Хранилище занято. Закройте другое окно Sorvik и повторите попытку."));
  EXPECT_EQ(second.call(storage(R"({"type":"load"})")),
            err("Хранилище занято. Закройте другое окно Sorvik и повторите попытку."))
      << "the next request tries again";
  // Ends the first process in the middle of the test, which the destructor would do only at its
  // end.
  first.end();
  EXPECT_EQ(second.call(storage(R"({"type":"load"})")), R"({"ok":null})");
}

TEST_F(StorageCommand, ProtectionAndUnlock) {
  initialize("тайна");
  {
    Invoke p(home_);
    ASSERT_NE(p.call(storage(R"({"type":"load"})")).find("тайна"), std::string::npos);
    // Eight letters make sixteen bytes, so the refusal shows that the limit of ten counts
    // characters and not bytes.
    EXPECT_EQ(p.call(storage(R"({"type":"protect","password":"короткий"})")),
              err("Новый пароль должен содержать не менее 10 символов."));
    EXPECT_EQ(p.call(storage(R"({"type":"protect","password":)" + jstr(kTenLetters) + "}")), R"({"ok":null})");
  }
  // A plain SQLite file starts with these fifteen bytes; an encrypted one must not.
  EXPECT_NE(platform::read_head(database(), 15)->substr(0, 15), "SQLite format 3");
  auto listed = copies();
  // `protect` itself leaves one manual copy, already encrypted and under the new password, so no
  // plain copy is left in the list.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].kind, "manual");
  EXPECT_TRUE(listed[0].encrypted);
  EXPECT_TRUE(opens_with(backups() / listed[0].name, kTenLetters));

  // A new process knows no password: `load` asks for one, a wrong one is refused, and the same
  // process can then try again with the right one.
  Invoke p(home_);
  EXPECT_EQ(p.call(storage(R"({"type":"load"})")), err("Введите пароль хранилища."));
  EXPECT_EQ(p.call(storage(R"({"type":"unlock","password":"не тот пароль"})")),
            err("Неверный пароль или файл повреждён."));
  EXPECT_EQ(p.call(storage(R"({"type":"unlock","password":)" + jstr(kTenLetters) + "}")), R"({"ok":null})");
  EXPECT_NE(p.call(storage(R"({"type":"load"})")).find("тайна"), std::string::npos);
  std::string info = p.call(storage(R"({"type":"info"})"));
  EXPECT_NE(info.find("\"encrypted\":true"), std::string::npos) << info;
}

// Goes through the life of the copies in one store: thinning of the automatic ones, refused names
// and kinds, and a restore that can itself be taken back.
TEST_F(StorageCommand, BackupsThinningAndRefusals) {
  initialize("данные");
  // Thirty automatic copies over fifteen days, two a day, made as copies of the database.
  const std::uint64_t day = 86'400'000, base = 1'700'000'000'000 / day * day;
  // `base` is 1,700,000,000,000 ms rounded down to a whole day, 1,699,920,000,000. Each day then
  // gets copies stamped one and two seconds after its start, so both fall on the same UTC day.
  ASSERT_TRUE(platform::make_folders(backups()).has_value());
  for (std::uint64_t d = 0; d < 15; ++d)
    for (std::uint64_t k : {std::uint64_t{1000}, std::uint64_t{2000}})
      fs::copy_file(database(), backups() / storage::copy_file_name("auto", base + d * day + k));
  Invoke p(home_);
  ASSERT_NE(p.call(storage(R"({"type":"load"})")).find("данные"), std::string::npos);
  // Adds a copy of today to the thirty old ones and sets off the thinning, which leaves fourteen.
  EXPECT_EQ(p.call(storage(R"({"type":"backup","kind":"auto"})")), R"({"ok":null})");
  int autos = 0;
  for (const auto& e : copies()) autos += e.kind == "auto";
  EXPECT_EQ(autos, 14);
  EXPECT_EQ(p.call(storage(R"({"type":"backup","kind":"weekly"})")), err("Неизвестный тип копии"));
  // The name has the right form but no such file exists.
  EXPECT_EQ(p.call(storage(R"({"type":"inspect","name":"sorvik-manual-1700000000000.sqlite3"})")),
            err("Копия не найдена в папке backups"));
  // This file does exist, but its short number keeps it from passing as a copy, so the answer is
  // the same as for a missing one.
  fs::copy_file(database(), backups() / "sorvik-auto-170.sqlite3");
  EXPECT_EQ(p.call(storage(R"({"type":"restore","name":"sorvik-auto-170.sqlite3"})")),
            err("Копия не найдена в папке backups"));

  EXPECT_EQ(p.call(storage(R"({"type":"backup","kind":"manual"})")), R"({"ok":null})");
  // The name holds the time of the copy, which the test cannot foretell, so it is looked up by
  // kind.
  std::string manual;
  for (const auto& e : copies())
    if (e.kind == "manual") manual = e.name;
  std::string inspected = p.call(storage(R"({"type":"inspect","name":)" + jstr(manual) + "}"));
  EXPECT_NE(inspected.find("\"boards\":1"), std::string::npos) << inspected;
  // Changes the store after the manual copy was made. Only then does finding the old task in the
  // next answer prove that the copy was restored.
  EXPECT_EQ(p.call(storage(R"({"type":"save","workspace":)" + workspace_json("изменено") + "}")), R"({"ok":null})");
  std::string restored = p.call(storage(R"({"type":"restore","name":)" + jstr(manual) + "}"));
  EXPECT_NE(restored.find("данные"), std::string::npos) << restored;
  std::string safety;
  for (const auto& e : copies())
    if (e.kind == "restore") safety = e.name;
  ASSERT_FALSE(safety.empty()) << "restore keeps a safety copy";
  // The safety copy must hold the state from just before the restore, that is the saved change and
  // not the restored task.
  auto c = storage::open_workspace_db((backups() / safety).string(), false, nullptr);
  EXPECT_EQ(storage::load_workspace(*c)->boards.at(0).items.at(0).name, "изменено");
}

// Builds up copies in different states, one plain and one under an earlier password, and then
// checks that a single change brings them all under the newest password.
TEST_F(StorageCommand, PasswordChangeOverPlainAndOldPasswordCopies) {
  initialize("смена");
  const std::string first = "первый пароль", second = "второй пароль";
  {
    Invoke p(home_);
    ASSERT_NE(p.call(storage(R"({"type":"load"})")).find("смена"), std::string::npos);
    ASSERT_EQ(p.call(storage(R"({"type":"backup","kind":"import"})")), R"({"ok":null})");  // plain
    ASSERT_EQ(p.call(storage(R"({"type":"protect","password":)" + jstr(kCyrillic) + "}")), R"({"ok":null})");
    // Without `copies` the answer is null, and the copies made before keep the state they had.
    ASSERT_EQ(p.call(storage(R"({"type":"changePassword","current":)" + jstr(kCyrillic) + R"(,"password":)" +
                             jstr(first) + "}")),
              R"({"ok":null})")
        << "without copies: the plain change";
    // Drops events kept so far, so that the count below covers the next change alone. That change
    // lists the earlier password in `copies`, as the manual copy does not open with the current
    // one.
    p.events.clear();
    // The manual copy of `protect` is still under kCyrillic; the import copy is plain.
    std::string n = p.call(storage(R"({"type":"changePassword","copies":[)" + jstr(kCyrillic) + R"(],"current":)" +
                                   jstr(first) + R"(,"password":)" + jstr(second) + "}"));
    const std::size_t total = copies().size() - 1;  // less the new manual copy
    EXPECT_EQ(n, R"({"ok":)" + std::to_string(total) + "}");
    // Progress runs from 0 to the total, both included, hence one event more than there are
    // copies. With two copies the payloads are [0,2], [1,2] and [2,2].
    ASSERT_EQ(p.events.size(), total + 1);
    for (std::size_t i = 0; i <= total; ++i)
      EXPECT_EQ(p.events[i], R"({"event":"backup-progress","payload":[)" + std::to_string(i) + "," +
                                 std::to_string(total) + R"(],"window":"main"})");
    // The new password must not turn up in what the runner prints about the progress.
    for (const std::string& e : p.events) EXPECT_EQ(e.find(second), std::string::npos);
  }
  EXPECT_TRUE(opens_with(database(), second));
  // Covers the plain copy, the one under the earlier password and the new manual one alike.
  for (const auto& e : copies()) EXPECT_TRUE(opens_with(backups() / e.name, second)) << e.name;
  Invoke p(home_);
  EXPECT_EQ(p.call(storage(R"({"type":"unlock","password":)" + jstr(second) + "}")), R"({"ok":null})");
  EXPECT_NE(p.call(storage(R"({"type":"load"})")).find("смена"), std::string::npos);
}

// Builds by hand the folders that a password change leaves when it is cut off, then starts the
// program on them. `.sorvik-rekey` marks a change to undo and `.sorvik-rekey-done` one to finish.
TEST_F(StorageCommand, InterruptedChangesAreFinishedOrUndone) {
  initialize("прерванная");
  const std::string old_password = "старый пароль", new_password = "новый пароль!";
  {
    Invoke p(home_);
    ASSERT_NE(p.call(storage(R"({"type":"load"})")).find("прерванная"), std::string::npos);
    ASSERT_EQ(p.call(storage(R"({"type":"protect","password":)" + jstr(old_password) + "}")), R"({"ok":null})");
  }
  const std::string copy = copies().at(0).name;
  // A change staged up to the swap of the copy: undone at the next opening.
  fs::create_directory(data() / ".sorvik-rekey");
  // The original copy waits in the staging folder under the prefix "old-", which is where undoing
  // has to fetch it from.
  fs::rename(backups() / copy, data() / ".sorvik-rekey" / ("old-" + copy));
  fs::copy_file(database(), backups() / copy);  // stands in for the re-encrypted copy
  fs::copy_file(database(), data() / ".sorvik-rekey" / "new-sorvik.sqlite3");
  fs::copy_file(database(), data() / ".sorvik-rekey" / "safety-sorvik-manual-1800000000000.sqlite3");
  {
    Invoke p(home_);
    // The store is still locked and asks for its password, yet the checks below find the folder
    // mended, so the mending needs no unlock.
    EXPECT_EQ(p.call(storage(R"({"type":"load"})")), err("Введите пароль хранилища."));
  }
  EXPECT_FALSE(fs::exists(data() / ".sorvik-rekey"));
  // The safety copy of an undone change is thrown away and does not join the backups.
  EXPECT_FALSE(fs::exists(backups() / "sorvik-manual-1800000000000.sqlite3"));
  EXPECT_TRUE(opens_with(backups() / copy, old_password));

  // A committed change: finished at the next opening, the safety copy joins the others.
  fs::create_directory(data() / ".sorvik-rekey-done");
  // In the committed state the old database and the safety copy are what is left to deal with.
  fs::copy_file(database(), data() / ".sorvik-rekey-done" / "old-sorvik.sqlite3");
  fs::copy_file(database(), data() / ".sorvik-rekey-done" / "safety-sorvik-manual-1800000000000.sqlite3");
  {
    Invoke p(home_);
    // Here `info` is the first request, so the mending does not depend on `load`. The first six
    // characters, {"ok":, are enough to tell an answer from a refusal.
    EXPECT_EQ(p.call(storage(R"({"type":"info"})")).substr(0, 6), R"({"ok":)");
  }
  EXPECT_FALSE(fs::exists(data() / ".sorvik-rekey-done"));
  // The copy arrives in the backups under its own name, without the "safety-" prefix.
  EXPECT_TRUE(fs::exists(backups() / "sorvik-manual-1800000000000.sqlite3"));

  // A stray file, then two stagings: every request answers the text until it is mended.
  fs::create_directory(data() / ".sorvik-rekey");
  // The temporary stream closes at the end of this statement, so the file is there before the
  // program starts.
  std::ofstream(data() / ".sorvik-rekey" / "заметка.txt") << "x";
  {
    Invoke p(home_);
    EXPECT_EQ(p.call(storage(R"({"type":"info"})")), err("Неизвестный файл при смене пароля"));
    EXPECT_EQ(p.call(storage(R"({"type":"load"})")), err("Неизвестный файл при смене пароля"));
  }
  // Only the stray file goes and the staging folder stays, so the next line makes both folders
  // exist at once. The program then refuses, since one asks for undoing and the other for
  // finishing.
  fs::remove(data() / ".sorvik-rekey" / "заметка.txt");
  fs::create_directory(data() / ".sorvik-rekey-done");
  {
    Invoke p(home_);
    EXPECT_EQ(p.call(storage(R"({"type":"load"})")), err("Обнаружены две незавершённые смены пароля"));
  }
}

// Sends requests that cannot be decoded and compares the full texts. A single process answers them
// all, so a bad request does not stop the runner.
TEST_F(StorageCommand, OnlyTheMainWindowAndTheDecoderTexts) {
  Invoke p(home_);
  const std::string prefix = "invalid args `request` for command `storage`: ";
  struct Case {
    std::string request;
    // Written as it stands inside the JSON answer, so quotes in it carry a backslash.
    std::string reason;
  };
  const Case cases[] = {
      {R"("info")", R"(invalid type: string \"info\", expected internally tagged enum Request)"},
      {R"({"kind":"auto"})", "missing field `type`"},
      {R"({"type":true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"type":"openfolder"})",
       "unknown variant `openfolder`, expected one of `info`, `load`, `openFolder`, `attachment`, `initialize`, "
       "`save`, `backup`, `inspect`, `restore`, `protect`, `unlock`, `changePassword`, `disableEncryption`, "
       "`switch`"},
      {R"({"type":"save"})", "missing field `workspace`"},
      {R"({"type":"attachment","id":5})", "invalid type: integer `5`, expected a string"},
      {R"({"type":"switch","existing":true,"copy":"true"})", R"(invalid type: string \"true\", expected a boolean)"},
      {R"({"type":"changePassword"})", "missing field `current`"},
      {R"({"type":"changePassword","copies":"x","current":"a","password":"b"})",
       R"(invalid type: string \"x\", expected a sequence)"},
  };
  for (const Case& c : cases) EXPECT_EQ(p.call(storage(c.request)), err(prefix + c.reason)) << c.request;
  // Not even the data folder has been made, so decoding comes before the store is opened.
  EXPECT_FALSE(fs::exists(data())) << "nothing decoded badly opens the store";
}

}  // namespace
}  // namespace sorvik::invoke
