/*
 * Checks the note folders, the entries of the inbox, notes and archive, and the personal
 * attachments, stopping at the first fault. The folder tree is settled first, then each note's
 * folder is looked up in it, then the entries, and the files last. Entry ids go into the caller's
 * set, which spans all three lists, so an id may not repeat between them.
 */
#include <unordered_map>
#include <variant>

#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {
namespace {

Result<void> folders(const std::vector<Folder>& folders) {
  // Points at each folder's own optional parent, so the list must stay unchanged while the map is
  // in use.
  std::unordered_map<std::string_view, const std::optional<std::string>*> parent;
  for (const Folder& f : folders) {
    if (!not_blank(f.name) || !not_blank(f.id) || !parent.emplace(f.id, &f.parent).second)
      return fail("Проверьте папки заметок");
  }
  // Each walk ends at a top folder or at one an earlier walk reached the top from, so every
  // folder is walked through once.
  Ids proven;
  for (const Folder& f : folders) {
    Ids path;
    std::string_view at = f.id;
    for (;;) {
      if (proven.contains(at)) break;
      // Meeting a folder twice in one walk means a loop: with A under B and B under A, the walk
      // goes A, B, A and the second A is refused.
      if (!path.insert(at).second) return fail("Папка не может содержать саму себя");
      // The lookup can't throw, because a parent is confirmed to be in the map before the walk
      // moves to it.
      const auto* up = parent.at(at);
      if (!*up) break;
      if (!parent.contains(**up)) return fail("Не найдена родительская папка");
      at = **up;
    }
    proven.insert(path.begin(), path.end());
  }
  return {};
}

bool ref_named(const TaskRef& r) { return not_blank(r.board) && not_blank(r.task); }

bool entry_sound(const NoteEntry& e, Ids& ids) {
  // An optional title counts as content as soon as it is set, even if it is empty.
  return not_blank(e.id) && ids.insert(e.id).second && (e.title || not_blank(e.text) || !e.files.empty()) &&
         task_reference_list(e.links) && (!e.result_task || ref_named(*e.result_task)) &&
         (!e.result_note || not_blank(*e.result_note));
}

void diary_vaults(const Diary& diary, std::vector<const Vault*>& out) {
  if (const auto* v = std::get_if<Vault>(&diary)) {
    out.push_back(v);
    return;
  }
  const Shelf& shelf = std::get<Shelf>(diary);
  if (shelf.legacy) out.push_back(&*shelf.legacy);
  for (const Slot& s : shelf.books) out.push_back(&s.vault);
}

}  // namespace

Result<void> notes(const Personal& p, Ids& entry_ids) {
  if (auto r = folders(p.folders); !r) return r;

  Ids folder_ids;
  for (const Folder& f : p.folders) folder_ids.insert(f.id);
  for (const NoteEntry& e : p.notes)
    if (e.folder && !folder_ids.contains(*e.folder)) return fail("Не найдена папка заметки");

  for (const auto* list : {&p.inbox, &p.notes, &p.archive})
    for (const NoteEntry& e : *list)
      if (!entry_sound(e, entry_ids)) return fail("Повреждена запись во входящих или заметках");

  constexpr const char* kFiles = "Проверьте вложения в личных разделах";
  for (const auto* list : {&p.inbox, &p.notes, &p.archive})
    for (const NoteEntry& e : *list)
      for (const Attachment& f : e.files)
        if (!attachment(f)) return fail(kFiles);
  if (p.diary) {
    std::vector<const Vault*> vaults;
    diary_vaults(*p.diary, vaults);
    for (const Vault* v : vaults)
      for (const Attachment& f : v->files)
        if (!attachment(f)) return fail(kFiles);
  }
  return {};
}

}  // namespace sorvik::storage::rules
