// Byte-for-byte copies of files, done by the kernel where it can, flushed before they answer.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace sorvik::platform {

// Copies `from` into a new file `to` (mode 0600; an existing name is refused), then fsyncs it.
// A failure after the creation removes the partial file.
Result<void> copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies `from` over the existing file `to` (truncated first; links not followed), then fsyncs it.
Result<void> copy_over_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace sorvik::platform
