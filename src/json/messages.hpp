// The fixed English texts of read failures, and the number forms shared with the writer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sorvik::json {

class Value;

// Appends the shortest text that reads back as the same double, always with a fraction or an
// exponent ("1.0", "0.1", "1e21", "1.5e-7"). The caller handles NaN and infinities.
void append_double(std::string& out, double value);
std::string double_text(double value);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

// Descriptions of a found value, as in "invalid type: <found>, expected ...".
std::string found_unsigned(std::uint64_t v);
std::string found_signed(std::int64_t v);
std::string found_float(double v);
std::string found_string(std::string_view s);
std::string found_bool(bool b);
std::string found(const Value& v);

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t n, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
// "struct X with M elements" and "M elements in sequence".
std::string struct_with(std::string_view name, std::size_t fields);
std::string elements_in_sequence(std::size_t count);
// A named value or a tag given by its index, beyond the `count` names.
std::string bad_variant_index(std::uint64_t index, std::size_t count);

}  // namespace sorvik::json
