// A choices table that leaves an enumerator out.
#include <string>
#include <variant>

#include "json/record.hpp"

namespace probe {
enum class Mood { calm, busy, away };
struct A {
  std::string a;
};
struct B {
  std::string b;
};
struct C {
  std::string c;
};
using Shape = std::variant<A, B, C>;
}  // namespace probe

// With N = 2 the Choices assertion wants values 0 and 1 named and value 2 not; 2 is away, so the
// compile stops here even though nothing reads or writes a Mood.
template <>
inline constexpr auto sorvik::json::choices<probe::Mood> =
    sorvik::json::Choices<probe::Mood, 2>{"Mood", {"calm", "busy"}};
template <>
inline constexpr auto sorvik::json::record<probe::A> =
    sorvik::json::Record{"A", sorvik::json::Unknown::skip, sorvik::json::field("a", &probe::A::a)};
template <>
inline constexpr auto sorvik::json::record<probe::B> =
    sorvik::json::Record{"B", sorvik::json::Unknown::skip, sorvik::json::field("b", &probe::B::b)};
template <>
inline constexpr auto sorvik::json::record<probe::C> =
    sorvik::json::Record{"C", sorvik::json::Unknown::skip, sorvik::json::field("c", &probe::C::c)};
// Spellings pair with Shape's alternatives by position, and three for three satisfies the Tagged
// assertion.
template <>
inline constexpr auto sorvik::json::tagged<probe::Shape> =
    sorvik::json::Tagged<probe::Shape, 3>{"Shape", "kind", {"a", "b", "c"}};

// C is alternative 2, so the tag takes names[2], "c", and is written before the member.
std::string use() { return sorvik::json::write_text(probe::Shape(probe::C{"x"})); }
