/*
 * Tests attachment storage through whole saves and loads, direct reads and the reference walk,
 * then the check for JPEG data URLs. A workspace names a file by id and size, and its uploads map
 * carries the Base64 text under the same id. Several tests then change the table with plain SQL,
 * to reach states such as a shortened, missing or orphaned file, and look at how the next load or
 * save answers.
 */
#include "storage/attachments.hpp"

#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "storage/testing.hpp"

namespace sorvik::storage {
namespace {

using namespace testing;
class Attachments : public Folder {};

// Adds only the reference, to the first task of the first board; the caller puts the content into
// uploads under the same id. The fixture must have at least one board with a task.
Workspace with_file(const std::string& id, std::uint32_t size, const std::string& name = "файл.bin") {
  Workspace ws = fixture_workspace();
  Task& t = ws.boards[0].items[0];
  if (!t.details) t.details = Details{};
  t.details->files.push_back(Attachment{id, name, size, "", std::nullopt});
  return ws;
}

TEST_F(Attachments, UploadOverTheLimitIsRefusedAndNothingWritten) {
  auto c = create(fixture_workspace());
  const auto hash = file_hash(path);
  Workspace ws = with_file("big", kMaxAttachmentBytes);
  // One character more than the 27962028 that the largest allowed file encodes to. The length is
  // no multiple of four either, so the expected text also shows that size is judged before the
  // Base64 form.
  ws.uploads["big"] = std::string(27962029, 'A');
  auto r = save_workspace(c, ws, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Файл больше 20 МБ");
  // An equal hash and no open transaction show that the refused save left neither bytes nor a lock
  // behind.
  EXPECT_EQ(file_hash(path), hash);
  EXPECT_FALSE(c.in_transaction());

  // A malformed upload fails with the decoder's message.
  ws.uploads["big"] = "AAE";
  auto bad = save_workspace(c, ws, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "Неверная длина текста Base64: 3");
}

TEST_F(Attachments, LargestFileIsStoredAndReadBackOneMoreByteIsNot) {
  std::vector<std::uint8_t> bytes(kMaxAttachmentBytes);
  // Seven is odd, so the low byte runs through all 256 values before it repeats, and shifted or
  // lost bytes would show in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  Workspace ws = with_file("max", kMaxAttachmentBytes);
  ws.uploads["max"] = base64_encode(bytes);
  // 20971520 is 3 * 6990506 + 2, which gives 6990507 groups of four characters, the last one
  // padded.
  ASSERT_EQ(ws.uploads["max"].size(), 27962028u);
  auto c = create(ws, nullptr);
  auto back = read_attachment(c, "max");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, ws.uploads["max"]);

  // Inserted by SQL because a save refuses a file of this size; it is one byte over the limit.
  exec(c, "INSERT INTO attachments VALUES('over', zeroblob(20971521))");
  auto over = read_attachment(c, "over");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "Запрос не вернул ни одной строки");
  EXPECT_FALSE(read_attachment(c, "unknown"));
}

TEST_F(Attachments, StoredLengthMustMatchEveryReference) {
  // The upload decodes to 01 02 03 04, matching the size of 4, so the file is sound until the
  // UPDATE cuts it to three bytes.
  Workspace ws = with_file("f", 4, "отчёт.pdf");
  ws.uploads["f"] = "AQIDBA==";
  auto c = create(ws);
  exec(c, "UPDATE attachments SET content=x'010203' WHERE id='f'");
  auto r = load_workspace(c);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Вложение отсутствует или повреждено — отчёт.pdf");
  exec(c, "DELETE FROM attachments WHERE id='f'");
  EXPECT_EQ(load_workspace(c).error(), "Вложение отсутствует или повреждено — отчёт.pdf");
}

TEST_F(Attachments, UnreferencedFilesFailTheLoadAndGoWithTheNextSave) {
  Workspace ws = fixture_workspace();
  auto c = create(ws);
  ws.uploads.clear();
  // Loaded before the orphan goes in, since a load fails afterwards and the save below needs a
  // workspace.
  Workspace loaded = *load_workspace(c);
  exec(c, "INSERT INTO attachments VALUES('orphan', x'00')");
  auto r = load_workspace(c);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Обнаружены несвязанные файлы");
  // The same leftover that fails a load is deleted by a save, so saving a workspace already in
  // memory repairs the file.
  ASSERT_TRUE(save_workspace(c, loaded, false));
  EXPECT_EQ(integer(c, "SELECT count(*) FROM attachments WHERE id='orphan'"), 0);
  EXPECT_TRUE(load_workspace(c));

  // An upload nothing names is inserted and deleted again in the same save.
  loaded.uploads["stray"] = "AAEC";
  ASSERT_TRUE(save_workspace(c, loaded, false));
  EXPECT_EQ(integer(c, "SELECT count(*) FROM attachments WHERE id='stray'"), 0);
}

TEST_F(Attachments, SharedFileStaysWhileAnyReferenceRemains) {
  Workspace ws = with_file("shared", 3);
  ws.boards[1].items.at(0).details = ws.boards[0].items[0].details;
  if (!ws.boards[1].items[0].details) ws.boards[1].items[0].details = Details{};
  // Same id and size under another name: the name belongs to the reference, the bytes to the id.
  ws.boards[1].items[0].details->files = {Attachment{"shared", "копия.bin", 3, "", std::nullopt}};
  ws.uploads["shared"] = "AAEC";
  auto c = create(ws);
  // Without uploads, the saves below depend on the stored row alone.
  ws.uploads.clear();
  ws.boards[0].items.erase(ws.boards[0].items.begin());
  ASSERT_TRUE(save_workspace(c, ws, false));
  EXPECT_EQ(integer(c, "SELECT count(*) FROM attachments WHERE id='shared'"), 1);
  ws.boards[1].items[0].details->files.clear();
  ASSERT_TRUE(save_workspace(c, ws, false));
  EXPECT_EQ(integer(c, "SELECT count(*) FROM attachments WHERE id='shared'"), 0);
}

TEST_F(Attachments, UploadKeepsStoredBytesOfAKnownIdAndSurvivesVerification) {
  Workspace ws = with_file("f", 3);
  ws.uploads["f"] = "AAEC";
  auto c = create(ws);
  // What a creating request saves reads back equal once its uploads are set aside.
  EXPECT_TRUE(same_as_saved(*load_workspace(c), ws));
  // Decodes to FF FE FD, three bytes like the stored 00 01 02. The size check can't tell them
  // apart, so the content is compared in hex.
  ws.uploads["f"] = "//79";  // other bytes under the same id
  ASSERT_TRUE(save_workspace(c, ws, false));
  EXPECT_EQ(text(c, "SELECT hex(content) FROM attachments WHERE id='f'"), "000102");
}

TEST_F(Attachments, WalkCoversTasksTemplatesNotesAndDiary) {
  Workspace ws = fixture_workspace();
  std::vector<std::string> ids;
  for_each_attachment(ws, [&](const Attachment& a) { ids.push_back(a.id); });
  // Counted again with separate loops, so that a place the walk skips shows as a difference.
  std::size_t expected = 0;
  auto count_board = [&](const Board& b) {
    for (const Task& t : b.items)
      if (t.details) expected += t.details->files.size();
  };
  for (const Board& b : ws.boards) count_board(b);
  for (const Template& t : ws.design.templates) count_board(t.board);
  for (auto* list : {&ws.personal.inbox, &ws.personal.notes, &ws.personal.archive})
    for (const NoteEntry& e : *list) expected += e.files.size();
  std::size_t before_diary = expected;
  if (ws.personal.diary) {
    if (auto* v = std::get_if<Vault>(&*ws.personal.diary)) expected += v->files.size();
    else {
      const auto& shelf = std::get<Shelf>(*ws.personal.diary);
      if (shelf.legacy) expected += shelf.legacy->files.size();
      for (const Slot& s : shelf.books) expected += s.vault.files.size();
    }
  }
  EXPECT_EQ(ids.size(), expected);
  // Without this, a fixture with no diary files would let a broken diary branch pass unseen.
  EXPECT_GT(expected, before_diary) << "the fixture has diary files";
  std::size_t distinct = 0;
  for_each_distinct_attachment(ws, [&](const Attachment&) { ++distinct; });
  // std::unique drops only neighbouring duplicates, so the ids must be sorted first.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(distinct, static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin()));
}

TEST(JpegDataUrl, AcceptsOnlyWholeJpegData) {
  const std::string head = "data:image/jpeg;base64,";
  struct Row {
    std::string text;
    bool ok;
  };
  // Accepted data starts with FF D8 and ends with a separate FF D9. "/9j/2R==" would decode to the
  // same bytes as the first row, but its unused low bits are not zero, so it is refused. The last
  // row has the end marker but does not start with FF D8.
  const Row rows[] = {
      {head + base64_encode(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}), true},
      {head + base64_encode(std::vector<std::uint8_t>{0xFF, 0xD8, 0x00, 0xFF, 0xD9}), true},
      {head + "/9g=", false},  // FF D8 only: no end marker after it
      {head + base64_encode(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD8}), false},
      {head + "/9j/2Q", false},  // padding missing
      {head + "/9j/2R==", false},
      {"data:image/png;base64," + base64_encode(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}), false},
      {head, false},
      {"", false},
      {head + std::string(2000000 - head.size() - 4, 'A') + "/9k=", false},
  };
  for (const Row& r : rows) EXPECT_EQ(is_jpeg_data_url(r.text), r.ok) << r.text.substr(0, 60);

  // 1499982 bytes encode to 1999976 characters, and the 23 of the prefix make 1999999, the most
  // whole groups that fit in 2000000.
  std::vector<std::uint8_t> big(1499982, 0);
  big[0] = 0xFF, big[1] = 0xD8, big[big.size() - 2] = 0xFF, big.back() = 0xD9;
  std::string at_limit = head + base64_encode(big);
  ASSERT_LE(at_limit.size(), 2000000u);
  EXPECT_TRUE(is_jpeg_data_url(at_limit));
  // Three more bytes add one group, 2000003 characters in all. They go in after the start marker,
  // so both markers stay in place and only the length can be the reason to refuse.
  big.insert(big.begin() + 2, 3, 0);
  EXPECT_FALSE(is_jpeg_data_url(head + base64_encode(big)));
}

}  // namespace
}  // namespace sorvik::storage
