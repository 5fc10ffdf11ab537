/*
 * Checks a diary that is either a single vault or a shelf of several. `diary` first settles the
 * outer structure and gathers pointers to the vaults, then puts each through `vault_sound` and
 * compares attachment ids across them. The pointers lead into the argument, so nothing is copied.
 */
#include <variant>

#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {
namespace {

constexpr const char* kNoLegacyKey = "Нет данных защиты прежнего дневника.";
constexpr const char* kBadList = "Проверьте список дневников.";
constexpr const char* kBadVault = "Проверьте зашифрованные данные дневника.";

// False for a text that is not canonical Base64 as well as for a wrong length.
bool decodes_to(std::string_view text, std::size_t size) {
  auto shape = base64_shape(text);
  return shape && shape->size == size;
}

// Looks at length and alphabet without decoding: 40 characters can pass, 42 cannot, as Base64
// comes in fours.
bool body_text(std::string_view body) {
  if (body.size() < 40 || body.size() % 4 != 0) return false;
  for (char c : body) {
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    if (!ok) return false;
  }
  return true;
}

// The salt decides the size of `wrapped`: with a 16-byte salt it must decode to 60 bytes, with
// none to 32.
bool vault_sound(const Vault& v) {
  if (v.version != 1) return false;
  if (!v.salt.empty() ? !(decodes_to(v.salt, 16) && decodes_to(v.wrapped, 60)) : !decodes_to(v.wrapped, 32))
    return false;
  if (!body_text(v.body)) return false;
  Ids ids;
  for (const Attachment& f : v.files) {
    if (f.id.size() < 6 || !f.id.starts_with("diary-") || !ids.insert(f.id).second) return false;
    if (f.name != "diary.bin" || f.mime != "application/octet-stream" || !f.thumb.empty() || f.size < 28) return false;
  }
  return true;
}

}  // namespace

Result<void> diary(const Diary& diary) {
  std::vector<const Vault*> vaults;
  if (const auto* single = std::get_if<Vault>(&diary)) {
    if (single->salt.empty()) return fail(kNoLegacyKey);
    vaults.push_back(single);
  } else {
    const Shelf& shelf = std::get<Shelf>(diary);
    // A shelf may have no books only while it still carries the legacy vault.
    if (shelf.version != 2 || (shelf.books.empty() && !shelf.legacy)) return fail(kBadList);
    Ids ids;
    for (const Slot& s : shelf.books) {
      // "new" and "legacy" are reserved and cannot be a book's id. A book may go without a name
      // only if its vault has a salt.
      bool ok = not_blank(s.id) && s.id != "new" && s.id != "legacy" && ids.insert(s.id).second &&
                (s.name ? not_blank(*s.name) : !s.vault.salt.empty());
      if (!ok) return fail(kBadList);
    }
    if (shelf.legacy) {
      if (shelf.legacy->salt.empty()) return fail(kNoLegacyKey);
      vaults.push_back(&*shelf.legacy);
    }
    for (const Slot& s : shelf.books) vaults.push_back(&s.vault);
  }
  // `vault_sound` has already refused repeats within a vault, so a repeat found here lies between
  // two vaults, as the message says.
  Ids all;
  for (const Vault* v : vaults) {
    if (!vault_sound(*v)) return fail(kBadVault);
    for (const Attachment& f : v->files)
      if (!all.insert(f.id).second) return fail("Вложения разных дневников должны быть независимы.");
  }
  return {};
}

}  // namespace sorvik::storage::rules
