// Putting files in place so that a crash leaves either the old or the new one: flushes of the
// file and of its folder, and renames that replace or that refuse an existing name.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace sorvik::platform {

// fsync of the file's data and metadata (the file is opened for writing, links not followed).
Result<void> sync_file(const std::filesystem::path& path);
// fsync of a folder, so that names made, renamed or removed in it survive a crash.
Result<void> sync_folder(const std::filesystem::path& path);

// rename(2), replacing what is at `to`; then the folders of both names are flushed.
Result<void> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// renameat2 with RENAME_NOREPLACE: fails when `to` exists, atomically. `taken` is set then.
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                               bool* taken = nullptr);

// unlink, then a flush of the folder.
Result<void> remove_synced(const std::filesystem::path& path);

}  // namespace sorvik::platform
