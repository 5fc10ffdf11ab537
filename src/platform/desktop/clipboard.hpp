// Files on the system clipboard: a copied picture, or the files of a copied file list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sorvik::platform {

struct PastedFile {
  std::string name;
  std::string mime;
  std::vector<std::uint8_t> data;
};

// The page takes at most this much per file, and per paste these many files and bytes.
inline constexpr std::uint64_t kPastedFileLimit = 20ull * 1024 * 1024;
inline constexpr std::size_t kPastedBatchFiles = 64;
inline constexpr std::uint64_t kPastedBatchBytes = 40ull * 1024 * 1024;
// The name a copied picture is pasted under.
inline constexpr std::string_view kPastedImageName = "image.png";

// Event-loop thread only. Asks the clipboard's owner what it holds and calls `done` from the
// answer (no nested main loop): the local files of a copied file list, else a copied picture as
// one PNG, else nothing. A file over the limit, or an unreadable one, refuses the whole paste.
void read_clipboard_files(std::function<void(Result<std::vector<PastedFile>>)> done);

// The local files behind these addresses (file:// only; others and folders are passed over).
Result<std::vector<PastedFile>> files_of_uris(const std::vector<std::string>& uris);

}  // namespace sorvik::platform
