#include "json/document.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace sorvik::json {
namespace {

struct Ref {
  std::string board;
  std::string task;
  bool operator==(const Ref&) const = default;
};

struct Box {
  std::string name;
  std::vector<Ref> refs;
  std::map<std::string, std::uint32_t> counts;
  bool operator==(const Box&) const = default;
};

struct Strict {
  std::string a;
  std::string c;
  bool operator==(const Strict&) const = default;
};

}  // namespace
}  // namespace sorvik::json

namespace J = sorvik::json;
template <>
inline constexpr auto J::record<J::Ref> =
    J::Record{"Ref", J::Unknown::refuse, J::field("board", &J::Ref::board), J::field("task", &J::Ref::task)};
template <>
inline constexpr auto J::record<J::Box> =
    J::Record{"Box", J::Unknown::skip, J::field("name", &J::Box::name), J::field("refs", &J::Box::refs).or_default(),
              J::field("counts", &J::Box::counts).or_default()};
template <>
inline constexpr auto J::record<J::Strict> =
    J::Record{"Strict", J::Unknown::refuse, J::field("a", &J::Strict::a), J::field("c", &J::Strict::c)};

namespace sorvik::json {
namespace {

template <class T>
std::string request(const std::string& text) {
  auto v = parse(text);
  if (!v) return "parse: " + v.error();
  auto r = read_value<T>(*v);
  return r ? "ok" : r.error();
}

// A request whose bulk sits under a key that no reader asks for: the bulk is checked whole, but
// the parsed value stays in its text and reading the record unfolds nothing.
TEST(Document, BulkUnderAnUnknownKeyIsCheckedButNeverBuilt) {
  std::string bulk = "[";
  for (int i = 0; i < 20000; ++i) bulk += i ? ",{\"k\":[0,\"x\"]}" : "{\"k\":[0,\"x\"]}";
  bulk += "]";
  const std::string text = R"({"zz":)" + bulk + R"(,"name":"n","refs":[{"board":"b","task":"t"}]})";
  auto v = parse(text);
  ASSERT_TRUE(v.has_value());
  ASSERT_NE(v->raw(), nullptr);
  auto r = read_value<Box>(*v);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->name, "n");
  ASSERT_EQ(r->refs.size(), 1u);
  EXPECT_EQ(r->refs[0].task, "t");
  EXPECT_EQ(v->raw()->unfolded, nullptr);
  // A fault deep inside the bulk fails the parse with its position, as a full parse would.
  std::string bad = text;
  bad.replace(bad.find("\"x\"", 30000), 3, "\"\\q\"");
  EXPECT_EQ(request<Box>(bad).substr(0, 21), "parse: invalid escape");
  std::string deep = R"({"zz":)" + std::string(200, '[') + std::string(200, ']') + R"(,"name":"n"})";
  EXPECT_EQ(request<Box>(deep), "parse: recursion limit exceeded at line 1 column 133");
}

// Large containers are stepped over by the spans noted when the text was checked, small ones by
// scanning them; both read the same record as the stored text does.
TEST(Document, LargeAndSmallContainersReadAlike) {
  Box box;
  box.name = "n";
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(i);
    box.refs.push_back({"board " + n, std::string(static_cast<std::size_t>(i % 300), 'x') + "\"" + n});
    box.counts["k" + n] = static_cast<std::uint32_t>(i);
  }
  const std::string text = R"({"zz":[)" + write_text(box) + "," + write_sorted(box) + R"(],"aa":{"x":)" +
                           write_text(box) + "}," + write_text(box).substr(1);
  auto stored = read_text<Box>(text);
  ASSERT_TRUE(stored.has_value()) << stored.error();
  EXPECT_EQ(*stored, box);
  auto v = parse(text);
  ASSERT_TRUE(v.has_value()) << v.error();
  auto r = read_value<Box>(*v);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, box);
  const Value* zz = v->find("zz");
  ASSERT_NE(zz, nullptr);
  ASSERT_EQ(zz->as_array().size(), 2u);
  auto second = read_value<Box>(zz->as_array()[1]);
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(*second, box);
}

// The request's rules hold on the text: keys in byte order, the last repeat kept, escaped keys
// matched once decoded.
TEST(Document, RequestKeysAreSortedAndTheLastRepeatWins) {
  const struct {
    std::string text;
    std::string outcome;
  } cases[] = {
      {R"({"name":"a","name":"b"})", "ok"},
      {R"({"name":1,"name":"b"})", "ok"},
      {R"({"name":"b","name":1})", "invalid type: integer `1`, expected a string"},
      {R"({"\u006eame":"n"})", "ok"},
      {R"({"counts":{"b":1,"a":true},"name":2})", "invalid type: boolean `true`, expected u32"},
      {R"({"name":2,"counts":{"b":1,"a":true}})", "invalid type: boolean `true`, expected u32"},
      {R"({"counts":{"a":1,"a":-1},"name":"n"})", "invalid value: integer `-1`, expected u32"},
      {R"({"counts":{"a":-1,"a":1},"name":"n"})", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(request<Box>(c.text), c.outcome) << c.text;
  // Unknown keys are refused in byte order among the known ones.
  const std::string keys = "expected `a` or `c`";
  EXPECT_EQ(request<Strict>(R"({"c":1,"b":1,"a":"x"})"), "unknown field `b`, " + keys);
  EXPECT_EQ(request<Strict>(R"({"c":"x","b":1,"a":1})"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(request<Strict>(R"({"d":1,"c":"x","a":"x","B":1})"), "unknown field `B`, " + keys);
  EXPECT_EQ(request<Strict>(R"({"a":"x","c":"x","\u0062":1})"), "unknown field `b`, " + keys);
  EXPECT_EQ(request<Strict>(R"({"a":"x","c":"x"})"), "ok");
  auto v = parse(R"({"name":"\"q\"","refs":[],"counts":{"z\n":1,"a":2}})");
  ASSERT_TRUE(v.has_value());
  auto r = read_value<Box>(*v);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->name, "\"q\"");
  EXPECT_EQ(r->counts, (std::map<std::string, std::uint32_t>{{"a", 2}, {"z\n", 1}}));
}

// A parsed value still answers as a tree when it is looked into, one level at a time.
TEST(Document, ParsedValuesUnfoldAsTheyAreLookedInto) {
  auto v = parse(R"({"b":[1,-2,2.5,"s",null,true],"a":{"x":{}},"b":[3]})");
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->is_object());
  const Value* b = v->find("b");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->is_array());
  ASSERT_EQ(b->as_array().size(), 1u);
  EXPECT_EQ(b->as_array()[0].as_unsigned(), 3u);
  EXPECT_EQ(*v, Value(Object{{"a", Value(Object{{"x", Value(Object{})}})}, {"b", Value(Array{3})}}));
  auto t = parse(R"([1,-2,2.5,"s\u00e9",null,true,{"k":1,"k":2}])", Order::text);
  ASSERT_TRUE(t.has_value());
  const Array& items = t->as_array();
  EXPECT_EQ(items[1].kind(), Value::Kind::negative_integer);
  EXPECT_EQ(items[2].as_double(), 2.5);
  EXPECT_EQ(items[3].as_string(), "s\xc3\xa9");
  EXPECT_TRUE(items[4].is_null());
  EXPECT_TRUE(items[5].as_bool());
  EXPECT_EQ(items[6].as_object().size(), 2u);
  EXPECT_EQ(to_text(*t, Keys::declared), R"([1,-2,2.5,"sé",null,true,{"k":1,"k":2}])");
  // Changing a parsed value makes it a plain one; what it held stays.
  Value copy = *t;
  copy.as_array().push_back(Value(7));
  EXPECT_EQ(copy.as_array().size(), 8u);
  EXPECT_EQ(t->as_array().size(), 7u);
  EXPECT_EQ(copy.raw(), nullptr);
  auto r = read_value<std::vector<Value>>(copy);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->back(), Value(7));
}

// A body handed over as bytes or as a string is kept without a copy; a failure still names its place.
TEST(Document, HandedOverBodiesParseAlike) {
  const std::string text = "{\"name\":\"n\",\n\"refs\":[]}";
  auto from_bytes = parse(std::vector<std::uint8_t>(text.begin(), text.end()));
  auto from_string = parse(std::string(text));
  ASSERT_TRUE(from_bytes.has_value() && from_string.has_value());
  EXPECT_EQ(*from_bytes, *from_string);
  EXPECT_EQ(read_value<Box>(*from_bytes)->name, "n");
  const std::string bad = "{\"name\":\"n\",\n\"refs\":[} ";
  EXPECT_EQ(parse(std::vector<std::uint8_t>(bad.begin(), bad.end())).error(), "expected value at line 2 column 9");
  EXPECT_EQ(parse(std::string(bad)).error(), "expected value at line 2 column 9");
}

// Values built in memory read as their text would.
TEST(Document, BuiltValuesReadAsTheirText) {
  Value built(Object{{"name", Value("n")}, {"refs", Value(Array{Value(Array{"b", "t"})})}});
  auto r = read_value<Box>(built);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->refs[0].board, "b");
  Value repeated(Object{{"name", Value("n")}, {"name", Value("m")}});
  EXPECT_EQ(read_value<Box>(repeated).error(), "duplicate field `name`");
}

}  // namespace
}  // namespace sorvik::json
