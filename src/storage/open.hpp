// Opening and keying the workspace database, and proving that a file is one of ours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::storage {

// Put before the password to make the SQLCipher passphrase. Part of the file format, not a
// secret: every file the program has written opens only with this same prefix.
inline constexpr std::string_view kKeyPrefix = "sorvik-db:";
static_assert(kKeyPrefix.size() == 10 && kKeyPrefix.back() == ':');

inline constexpr std::string_view kWrongPassword = "Неверный пароль или файл повреждён.";
// Proving a key needs the file: held by another program, or refused by the system, it says
// nothing about the password.
inline constexpr std::string_view kDatabaseBusy = "База занята. Повторите после перезапуска.";
inline constexpr std::string_view kDatabaseUnreadable =
    "Не удалось прочитать файл базы. Проверьте права на папку хранилища и место на диске.";
inline constexpr std::string_view kNotOurs = "Файл не является базой Sorvik или имеет неизвестную версию";

// The path with every folder in it resolved through links, the last name kept as it is.
// SQLite refuses a link anywhere in the path, so folders (a linked home folder) are resolved
// once here, while a link as the database file itself is still refused. A folder that cannot
// be resolved leaves the path unchanged, so the open reports its own error.
std::string resolve_folders(const std::string& path);

// Opens an existing file (never creates one), keys it when a password is given and proves the
// key, then sets the connection's pragmas. `password` null means a file without encryption.
Result<sqlite::Connection> open_workspace_db(const std::string& path, bool writable, const WipingBuffer* password);

// The same with SQLCipher's raw key text of a connection to this file or a byte-for-byte copy of
// it (`sqlite::Connection::derived_key`): no key derivation runs.
Result<sqlite::Connection> open_workspace_db_derived(const std::string& path, bool writable,
                                                     const WipingBuffer& derived_key);

// The file's schema version, 1 to 22, once its application id is ours.
Result<std::int64_t> check_application_id(sqlite::Connection& c);

}  // namespace sorvik::storage
