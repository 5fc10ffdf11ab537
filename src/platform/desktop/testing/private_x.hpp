// For tests: a private X server for the whole test program, started with its display number
// written back to us, so tests never share or depend on the session's display. It ends with the
// test program however that ends; tests that opened the toolkit keep it alive to the end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace sorvik::platform::testing {

class PrivateXServer {
 public:
  // Starts Xvfb and points DISPLAY at it; empty display() when it could not start.
  explicit PrivateXServer(const char* screen = "1600x900x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // The server goes with the test, however the test ends, and keeps its chatter to itself.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-br", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number_ += c;
    close(fds[0]);
    if (!number_.empty()) setenv("DISPLAY", display().c_str(), 1);
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  std::string display() const { return number_.empty() ? std::string() : ":" + number_; }

 private:
  pid_t pid_ = -1;
  std::string number_;
};

// The one server of a test program, kept until the program ends (the toolkit's connection must
// not break first), so every test of the program talks to the same display.
inline PrivateXServer& shared_private_x() {
  static auto* server = new PrivateXServer();
  return *server;
}

}  // namespace sorvik::platform::testing
