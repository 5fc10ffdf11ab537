/*
 * Covers the date and color checks, the reminder match and the small SQL helpers. The first three
 * tests are tables of accepted and refused values that need no database. The fixture tests open a
 * real workspace database, and check both the answers and the errors that come back, including the
 * exact text where a caller would show it. The last one writes a personal text first, because the
 * text pair it reads next depends on that content.
 */
#include "storage/queries.hpp"

#include <gtest/gtest.h>

#include "storage/testing.hpp"

namespace sorvik::storage {
namespace {

using namespace testing;

// February 29 separates the leap year rules: 2000 divides by 400 and has it, 1900 divides only by
// 100 and does not.
TEST(ParseDate, CalendarDatesOnly) {
  for (const char* ok : {"2024-02-29", "2000-02-29", "0001-01-01", "9999-12-31", "2023-04-30", "2025-01-31"})
    EXPECT_TRUE(parse_date(ok)) << ok;
  // Several of these, such as "+024-01-01" and " 2024-01-1", are ten characters long like a proper
  // date, so a check of the length alone would not refuse them.
  for (const char* bad : {"2023-02-29", "1900-02-29", "2024-04-31", "2024-13-01", "2024-00-10", "0000-01-01",
                          "2024-1-01", "2024-01-01T00:00", "2024-01-00", "+024-01-01", "2024/01/01", " 2024-01-1", ""})
    EXPECT_FALSE(parse_date(bad)) << bad;
}

TEST(ColorAndBin, Forms) {
  EXPECT_TRUE(check_color_and_bin("", std::nullopt));
  EXPECT_TRUE(check_color_and_bin("#A0b1C2", std::string("trash")));
  EXPECT_TRUE(check_color_and_bin("#000000", std::string("archive")));
  EXPECT_FALSE(check_color_and_bin("#12345", std::nullopt));
  EXPECT_FALSE(check_color_and_bin("#1234567", std::nullopt));
  EXPECT_FALSE(check_color_and_bin("#12345g", std::nullopt));
  // Seven characters, the proper length, but without the leading '#'.
  EXPECT_FALSE(check_color_and_bin("1234567", std::nullopt));
  // The empty color is valid, as the first check shows, so a refusal here can come only from the
  // bin. An empty bin text is not the same as no bin.
  for (const char* bin : {"", "Trash", "bin", "archive "}) EXPECT_FALSE(check_color_and_bin("", std::string(bin)));
}

TEST(SentReminder, MatchesOnlyTheSameMomentAndRule) {
  SentReminder e{"2025-03-03T09:00", std::string("{\"kind\":\"daily\"}"), std::string("2025-03-10T09:00")};
  EXPECT_TRUE(match_sent_reminder(e, "2025-03-03T09:00", e.recurrence));
  EXPECT_FALSE(match_sent_reminder(e, "2025-03-03T10:00", e.recurrence));
  // The moment agrees, but the stored rule is daily and the one asked about is absent.
  EXPECT_FALSE(match_sent_reminder(e, "2025-03-03T09:00", std::nullopt));
  EXPECT_FALSE(match_sent_reminder(std::nullopt, "2025-03-03T09:00", e.recurrence));
  SentReminder once{"2025-03-03T09:00", std::nullopt, std::nullopt};
  EXPECT_TRUE(match_sent_reminder(once, "2025-03-03T09:00", std::nullopt));
}

class Queries : public Folder {};

TEST_F(Queries, StatementsAnswerRowsOrTheBindingsErrors) {
  touch(path);
  auto c = open_workspace_db(path, true, nullptr);
  ASSERT_TRUE(c);
  exec(*c, "CREATE TABLE feeds(id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
  const std::vector<std::uint8_t> data{1, 2};
  const sqlite::Param row[] = {std::int64_t{7}, sqlite::Bytes{data}};
  auto n = execute_with(*c, "INSERT INTO feeds VALUES(?,?)", row);
  ASSERT_TRUE(n) << n.error();
  EXPECT_EQ(*n, 1);
  const sqlite::Param one[] = {std::int64_t{1}};
  // Two placeholders and one value: the call is refused and the message carries both numbers.
  auto wrong = execute_with(*c, "INSERT INTO feeds VALUES(?,?)", one);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "Неверное число параметров запроса: передано 1, нужно 2");
  const sqlite::Param id[] = {std::int64_t{7}};
  EXPECT_EQ(*execute_with(*c, "DELETE FROM feeds WHERE id=?", id), 1);
  // The row is already gone. Zero changed rows is an answer, not an error.
  EXPECT_EQ(*execute_with(*c, "DELETE FROM feeds WHERE id=?", id), 0);
  EXPECT_FALSE(execute_plain(*c, "SELECT * FROM nothing"));
}

TEST_F(Queries, WorkspaceRowsAndTheReminderPair) {
  auto c = create(fixture_workspace(), nullptr);
  auto row = read_workspace_row(c);
  ASSERT_TRUE(row) << row.error();
  EXPECT_EQ(row->current_board, fixture_workspace().current);
  EXPECT_TRUE(row->design.starts_with("{"));
  ASSERT_TRUE(write_personal_column(c, "{\"start\":\"today\"}"));
  EXPECT_EQ(*read_personal_column(c), "{\"start\":\"today\"}");

  // The personal text written above has no such key, so json_extract gives NULL and the second
  // half of the pair must be empty.
  auto st = c.prepare("SELECT design,json_extract(personal,'$.kest') FROM workspace WHERE id=1");
  ASSERT_TRUE(st);
  auto pair = read_text_pair(*st);
  ASSERT_TRUE(pair) << pair.error();
  EXPECT_EQ(pair->first, row->design);
  EXPECT_FALSE(pair->second);
  auto twice = read_text_pair(*st);
  EXPECT_TRUE(twice) << "the statement is reset before each read";

  // Column 0 holds an integer, which is refused rather than turned into the text "1".
  auto numbers = c.prepare("SELECT 1, 'x'");
  EXPECT_FALSE(read_text_pair(*numbers));
  // No row has id 2, so the error is about the missing row and not about the NULL in column 1.
  auto empty = c.prepare("SELECT design, NULL FROM workspace WHERE id=2");
  EXPECT_EQ(read_text_pair(*empty).error(), "Запрос не вернул ни одной строки");
}

}  // namespace
}  // namespace sorvik::storage
