// A whole-desktop capture to a frame ready for the page, against xwd and Flameshot capturing the
// same private 1920x1080 display as whole processes.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/testing/private_x.hpp"
#include "shot/capture.hpp"

namespace {

// Times a desktop capture inside this process against two command-line tools run as whole
// processes, all on one private X display. main starts the server, paints windows on it and starts
// a session bus before the benchmarks run, then tears these down in reverse use. g_bus carries the
// bus state: a value below zero makes the Flameshot case skip itself.
sorvik::platform::testing::PrivateXServer* g_server = nullptr;
pid_t g_bus = -1;

// Something to capture: a few coloured windows.
void paint(Display* d) {
  Window root = DefaultRootWindow(d);
  for (int i = 0; i < 8; ++i) {
    XSetWindowAttributes a{};
    a.background_pixel = 0x203040u * static_cast<unsigned>(i + 1);
    // Keeps a window manager from redirecting the map request, so the windows appear at the given
    // places. The last one starts at 420,280 and ends at 1220,780, inside the 1920x1080 screen.
    a.override_redirect = True;
    Window w = XCreateWindow(d, root, 60 * i, 40 * i, 800, 500, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(d, w);
    XClearWindow(d, w);
  }
  // Waits until the server has handled the queued requests, so the windows are drawn before the
  // first capture.
  XSync(d, False);
}

int run(const char* cmd) {
  int status = std::system(cmd);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_capture(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto c = sorvik::shot::capture_screen("all");
    if (!c) {
      state.SkipWithError(c.error().c_str());
      return;
    }
    bytes = c->frame.size();
    benchmark::DoNotOptimize(c->frame.data());
  }
  state.counters["frame_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_capture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_xwd_root(benchmark::State& state) {
  for (auto _ : state)
    if (run("xwd -root -silent > /dev/null") != 0) return state.SkipWithError("xwd failed");
}
BENCHMARK(BM_xwd_root)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_flameshot_full(benchmark::State& state) {
  if (g_bus < 0) return state.SkipWithError("no session bus");
  for (auto _ : state)
    if (run("flameshot full -r > /dev/null 2>&1") != 0) return state.SkipWithError("flameshot failed");
}
BENCHMARK(BM_flameshot_full)->Unit(benchmark::kMillisecond)->UseRealTime();

// One session bus for Flameshot, so its start is not timed.
void start_bus() {
  int fds[2];
  if (pipe(fds) != 0) return;
  g_bus = fork();
  if (g_bus == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", fd.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its copy of the write end, or the read below would never see end of file
  // when the daemon fails to start.
  close(fds[1]);
  std::string address;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
  close(fds[0]);
  if (address.empty()) {
    g_bus = -1;
    return;
  }
  // Commands run later through std::system inherit this variable.
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  g_server = new sorvik::platform::testing::PrivateXServer("1920x1080x24");
  if (g_server->display().empty()) {
    std::fputs("no X server for the capture benchmark\n", stderr);
    return 1;
  }
  // This connection stays open until the benchmarks end, because closing it destroys the windows
  // painted through it.
  Display* d = XOpenDisplay(nullptr);
  paint(d);
  start_bus();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_bus > 0) {
    kill(g_bus, SIGTERM);
    waitpid(g_bus, nullptr, 0);
  }
  XCloseDisplay(d);
  delete g_server;
  return 0;
}
