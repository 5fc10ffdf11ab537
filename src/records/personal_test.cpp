#include "records/personal.hpp"

#include <gtest/gtest.h>

#include <string>

#include "records/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;

TEST(PersPersonal, SmallestDocumentAndItsWrittenForm) {
  auto r = parse_personal_document(R"({"start":"board","inbox":[],"notes":[],"days":{},"sessions":[]})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(json::write_text(*r),
            R"({"start":"board","inbox":[],"notes":[],"days":{},"focus":null,"sessions":[],"kest":null})");
  EXPECT_EQ(parse_personal_document("{}").error(), "missing field `start` at line 1 column 2");
}

}  // namespace
}  // namespace sorvik
