// Stored text: any bytes either read as a record or fail with one message; what is read writes
// back to text that reads as the same record, by either rules.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/fuzz_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvik;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = json::read_text<fuzzing::Sample>(text);
  if (r.has_value()) {
    auto again = json::read_text<fuzzing::Sample>(json::write_text(*r));
    if (!again.has_value()) std::abort();
    // NaN is impossible here, so a record read back is equal unless it holds a -0/0 distinction,
    // which equality ignores too.
    if (!(*again == *r)) std::abort();
  } else if (r.error().empty()) {
    std::abort();
  }
  // The personal rules only let more through: what reads by the workspace rules reads the same.
  auto loose = json::read_text<fuzzing::Sample>(text, json::Rules::personal);
  if (loose.has_value() ? r.has_value() && !(*loose == *r) : r.has_value() || loose.error().empty()) std::abort();
  auto v = json::parse(text, json::Order::text);
  if (v.has_value()) {
    auto back = json::parse(json::to_text(*v, json::Keys::declared), json::Order::text);
    if (!back.has_value() || !(*back == *v)) std::abort();
  }
  return 0;
}
