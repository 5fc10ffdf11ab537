/*
 * Walks the attachment references of a workspace, compares them with the attachments table and
 * reads single files back as Base64. Both the distinct walk and the check go through
 * for_each_attachment. A place that holds references but is left out of that walk would have its
 * files treated as unreferenced, and deleted in remove mode.
 */
#include "storage/attachments.hpp"

#include <unordered_map>
#include <unordered_set>

#include "base/base64.hpp"
#include "base/try.hpp"

namespace sorvik::storage {
namespace {

void walk_board(const Board& b, const std::function<void(const Attachment&)>& visit) {
  for (const Task& t : b.items)
    if (t.details)
      for (const Attachment& a : t.details->files) visit(a);
}

void walk_entries(const std::vector<NoteEntry>& list, const std::function<void(const Attachment&)>& visit) {
  for (const NoteEntry& e : list)
    for (const Attachment& a : e.files) visit(a);
}

void walk_vault(const Vault& v, const std::function<void(const Attachment&)>& visit) {
  for (const Attachment& a : v.files) visit(a);
}

}  // namespace

void for_each_attachment(const Workspace& ws, const std::function<void(const Attachment&)>& visit) {
  for (const Board& b : ws.boards) walk_board(b, visit);
  for (const Template& t : ws.design.templates) walk_board(t.board, visit);
  walk_entries(ws.personal.inbox, visit);
  walk_entries(ws.personal.notes, visit);
  walk_entries(ws.personal.archive, visit);
  if (const auto& diary = ws.personal.diary) {
    if (const auto* vault = std::get_if<Vault>(&*diary)) {
      walk_vault(*vault, visit);
    } else {
      const auto& shelf = std::get<Shelf>(*diary);
      if (shelf.legacy) walk_vault(*shelf.legacy, visit);
      for (const Slot& s : shelf.books) walk_vault(s.vault, visit);
    }
  }
}

void for_each_distinct_attachment(const Workspace& ws, const std::function<void(const Attachment&)>& visit) {
  // Holds views into the workspace's own ids, so visit must not change or free them during the
  // walk.
  std::unordered_set<std::string_view> seen;
  for_each_attachment(ws, [&](const Attachment& a) {
    if (seen.insert(a.id).second) visit(a);
  });
}

Result<void> check_attachments(const Workspace& ws, sqlite::Connection& c, AttachmentCheck mode) {
  struct Stored {
    std::int64_t length;
    bool referenced = false;
  };
  std::unordered_map<std::string, Stored> stored;
  {
    // The enclosing block finalises this SELECT before any DELETE runs on the same table.
    SORVIK_TRY(st, c.prepare("SELECT id,length(content) FROM attachments"));
    for (;;) {
      SORVIK_TRY(row, st->step());
      if (!*row) break;
      SORVIK_TRY(id, st->get_text(0));
      SORVIK_TRY(length, st->get_u32(1));
      stored.emplace(std::move(*id), Stored{*length});
    }
  }
  const Attachment* broken = nullptr;
  // The walk can't be stopped early, so later visits just return and the first broken reference is
  // the one named. Each reference is compared by its own size: with 3 bytes stored, sizes 3 and 4
  // under one id fail at the second.
  for_each_attachment(ws, [&](const Attachment& a) {
    if (broken) return;
    auto it = stored.find(a.id);
    if (it != stored.end() && it->second.length == a.size) it->second.referenced = true;
    else broken = &a;
  });
  if (broken) return sorvik::unexpected(std::string(kAttachmentBroken) + broken->name);

  // Prepared at the first leftover and reused, as bind_all resets it. Nothing is deleted before
  // every reference has passed.
  std::optional<sqlite::Statement> remove;
  for (const auto& [id, s] : stored) {
    if (s.referenced) continue;
    if (mode == AttachmentCheck::report) return sorvik::unexpected(std::string(kUnreferencedFiles));
    if (!remove) {
      SORVIK_TRY(st, c.prepare("DELETE FROM attachments WHERE id=?"));
      remove.emplace(std::move(*st));
    }
    // The parameter is a view of the map's key, so entries must stay in the map until the
    // statement has run.
    const sqlite::Param p[] = {id};
    if (auto b = remove->bind_all(p); !b) return b;
    if (auto r = remove->run(); !r) return r;
  }
  return {};
}

Result<std::string> read_attachment(sqlite::Connection& c, std::string_view id) {
  // With the limit in the query, an oversized file ends as kNoRow, just like an unknown id.
  SORVIK_TRY(st, c.prepare("SELECT content FROM attachments WHERE id=? AND length(content)<=?"));
  const sqlite::Param p[] = {id, kMaxAttachmentBytes};
  SORVIK_CHECK(st->bind_all(p));
  SORVIK_CHECK(st->step_row());
  return base64_encode(st->blob(0));
}

}  // namespace sorvik::storage
