/*
 * Changes the database's protection by writing its contents to a new file and renaming that over
 * the old one. The request is checked first, then the workspace is loaded and the store's
 * connection dropped, and the new file is built and swapped in. The store's password changes last,
 * so a failure before the rename leaves the old file and password paired.
 */
#include "storage/protection.hpp"

#include <unistd.h>

#include <charconv>

#include "base/try.hpp"
#include "platform/core/file_copy.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "storage/backups.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

std::string decimal(std::uint64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

}  // namespace

// The byte limit applies to the untrimmed text. Characters are counted by skipping UTF-8
// continuation bytes, so ten Cyrillic letters are 20 bytes but count as 10 and pass.
bool valid_new_password(std::string_view password) {
  if (password.size() > kMaxPasswordBytes) return false;
  std::string_view core = trim_unicode_space(password);
  std::size_t scalars = 0;
  for (char c : core)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++scalars;
  return scalars >= 10;
}

Result<sqlite::Connection> prepare_protection_change(Store& s, const WipingBuffer* current, const WipingBuffer* next) {
  if (!s.loaded) return failure(texts::not_loaded);
  SORVIK_TRY(encrypted, probe_database_file(s.database()));
  // The file, the store and the request must agree: an encrypted file with a null `current` is
  // refused here, before any key is tried.
  if (*encrypted != s.password.has_value() || *encrypted != (current != nullptr))
    return failure(texts::protection_changed);
  if (next != nullptr && !valid_new_password(next->view())) return failure(texts::password_too_short);
  SORVIK_TRY(c, open_workspace_db(s.database().string(), false, current));
  if ((current != nullptr && next != nullptr && current->view() == next->view()) ||
      (current == nullptr && next == nullptr))
    return failure(texts::password_unchanged);
  return c;
}

Result<void> change_protection(Store& s, const WipingBuffer* current, const WipingBuffer* next) {
  SORVIK_TRY(c, prepare_protection_change(s, current, next));
  SORVIK_TRY(ws, load_workspace(*c));
  // A connection kept open across the rename would go on using the replaced file.
  s.connection.reset();
  SORVIK_TRY(side, has_side_files(s.active_folder));
  if (*side) return failure(texts::database_busy);
  // When encryption is being removed, the copy is made now, while the database is still the
  // encrypted one.
  if (next == nullptr) {
    SORVIK_CHECK(make_copy(s, "manual", now_ms()));
  }
  fs::path file = s.active_folder / ("protection-" + decimal(now_ms()) + ".tmp");
  if (auto made = create_database_file(file, *ws, &*c, next); !made) return made;
  c->close();
  if (auto swapped = swap_in_database(s, file, *ws, next); !swapped) {
    ::unlink(file.c_str());
    return swapped;
  }
  s.set_password(next);
  return {};
}

Result<void> swap_in_database(Store& s, const fs::path& file, const Workspace& ws, const WipingBuffer* next) {
  if (next != nullptr) {
    if (auto made = platform::make_folders(s.backups()); !made) return made;
    fs::path copy = s.backups() / copy_file_name("manual", now_ms());
    // The copy is reopened with the new password and compared with `ws`, so an unreadable copy
    // stops the change before the old database is touched.
    auto placed = place_file_atomically(copy, [&](const fs::path& temp) -> Result<void> {
      if (auto copied = platform::copy_over_file(file, temp); !copied) return copied;
      SORVIK_TRY(c, open_workspace_db(temp.string(), false, next));
      SORVIK_TRY(back, load_workspace(*c));
      if (!same_workspace(*back, ws)) return failure(texts::copy_unchecked);
      return {};
    });
    if (!placed) return placed;
  }
  // Checked again right before the rename, since a SQLite journal left by the old file would be
  // applied to the new one.
  SORVIK_TRY(side, has_side_files(s.active_folder));
  if (*side) return failure(texts::database_busy);
  return platform::rename_replacing(file, s.database());
}

}  // namespace sorvik::storage
