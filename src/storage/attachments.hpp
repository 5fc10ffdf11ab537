// Attached files: stored once by id, named by `Attachment` references in the records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"
#include "storage/validate/checks.hpp"  // is_jpeg_data_url

namespace sorvik::storage {

inline constexpr std::uint32_t kMaxAttachmentBytes = 20971520;  // 20 MiB
inline constexpr std::string_view kAttachmentBroken = "Вложение отсутствует или повреждено — ";
inline constexpr std::string_view kUnreferencedFiles = "Обнаружены несвязанные файлы";

// Every reference of a workspace in walk order: task details of every board, then of every
// template's board, then the notes inbox, notes and archive, then every diary vault.
void for_each_attachment(const Workspace& ws, const std::function<void(const Attachment&)>& visit);
// The same, each id once (its first reference).
void for_each_distinct_attachment(const Workspace& ws, const std::function<void(const Attachment&)>& visit);

enum class AttachmentCheck : std::uint8_t { report, remove };

// Every reference must have a stored file of its size (judged by the stored length, never by
// reading the bytes); a stored file nothing names is reported, or deleted in `remove` mode.
Result<void> check_attachments(const Workspace& ws, sqlite::Connection& c, AttachmentCheck mode);

// The stored bytes as standard padded Base64; a file over the limit is not found.
Result<std::string> read_attachment(sqlite::Connection& c, std::string_view id);

}  // namespace sorvik::storage
