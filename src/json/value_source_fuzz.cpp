// The request path: a text parsed into a sorted tree, read as a buffered copy and as plain
// arguments; sorted output reads back as the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/fuzz_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvik;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = json::parse(text, json::Order::sorted);
  if (!v.has_value()) return 0;
  for (auto mode : {json::Mode::buffered, json::Mode::value}) {
    auto r = json::read_value<fuzzing::Sample>(*v, mode);
    if (!r.has_value()) {
      if (r.error().empty()) std::abort();
      continue;
    }
    auto tree = json::parse(json::write_sorted(*r), json::Order::sorted);
    if (!tree.has_value()) std::abort();
    auto again = json::read_value<fuzzing::Sample>(*tree, mode);
    if (!again.has_value() || !(*again == *r)) std::abort();
  }
  return 0;
}
