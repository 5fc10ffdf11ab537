// Tests only: starts https_test_server.py with a fresh test authority and points the fetch at it
// through the test build's environment variables. Ends the server when it goes.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace sorvik::testing {

// Only test builds honour the variables; elsewhere a fetch would go to the real hosts, so the
// tests that need the server skip.
#ifdef SORVIK_AUTOMATION
inline constexpr bool kTestBuild = true;
#else
inline constexpr bool kTestBuild = false;
#endif

class HttpsTestServer {
 public:
  HttpsTestServer() {
    std::string t = (std::filesystem::temp_directory_path() / "sorvik-https-XXXXXX").string();
    folder_ = ::mkdtemp(t.data());
    std::string script = SORVIK_HTTPS_TEST_SERVER;
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::string dir = folder_.string();
    char* argv[] = {const_cast<char*>("python3"), script.data(), dir.data(), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    input_ = in[1];
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    std::size_t space = line.find(' ');
    if (space == std::string::npos) return;
    port_ = line.substr(0, space);
    ca_file_ = line.substr(space + 1);
  }
  ~HttpsTestServer() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  bool running() const { return !port_.empty(); }
  const std::string& port() const { return port_; }
  const std::string& ca_file() const { return ca_file_; }
  // Every host on port 443 goes to this server.
  std::string connect_to() const { return "::127.0.0.1:" + port_; }

  // Sets the two variables the test build reads.
  void point_fetches_here() const {
    ::setenv("SORVIK_TEST_CONNECT_TO", connect_to().c_str(), 1);
    ::setenv("SORVIK_TEST_CA_FILE", ca_file_.c_str(), 1);
  }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = 0;
  int input_ = -1;
  std::string port_;
  std::string ca_file_;
};

}  // namespace sorvik::testing
