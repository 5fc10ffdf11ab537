// sorvik-invoke [--window LABEL]: runs the program's commands from JSON lines on standard input,
// as the window LABEL ("main" by default), and prints one JSON line per answer and per event.
#include <cstdio>
#include <string_view>

#include "headless.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: sorvik-invoke [--window LABEL]\n"
    "  reads lines {\"cmd\": NAME, \"args\": VALUE} or {\"cmd\": NAME, \"bytes_b64\": BASE64}\n"
    "  prints {\"ok\": VALUE}, {\"ok_b64\": BASE64} or {\"err\": TEXT} per call, and\n"
    "  {\"event\": NAME, \"payload\": VALUE, \"window\": LABEL} per event\n";

}  // namespace

int main(int argc, char** argv) {
  sorvik::invoke::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--window" && i + 1 < argc) {
      options.window = argv[++i];
    } else if (a.starts_with("--window=")) {
      options.window = a.substr(9);
    } else {
      std::fputs(kUsage.data(), a == "--help" ? stdout : stderr);
      return a == "--help" ? 0 : 2;
    }
  }
  return sorvik::invoke::run(stdin, stdout, options);
}
