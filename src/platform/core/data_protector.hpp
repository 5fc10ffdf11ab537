// Values sealed for the current user: AES-256-GCM under a per-user key, so a copied file is of no
// use to another account or machine. The key lives in the Secret Service; where none runs, in a
// 0600 file of the user's data folder.
//
// Sealed form: "SVK1", a 12-byte nonce, the ciphertext, a 16-byte tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"

namespace sorvik::platform {

using Sealed = std::vector<std::uint8_t>;

class DataProtector {
 public:
  struct Options {
    // Ask the Secret Service first (over the session bus).
    bool secret_service = true;
    // The fallback key file.
    std::filesystem::path key_file;
  };

  // The process-wide protector of the current user: the Secret Service, else
  // $XDG_DATA_HOME/local.sorvik.desktop/user.key.
  static DataProtector& current_user();

  explicit DataProtector(Options options) : options_(std::move(options)) {}
  DataProtector(const DataProtector&) = delete;
  DataProtector& operator=(const DataProtector&) = delete;

  // Errors are short English reasons without any of the value or the key.
  Result<Sealed> protect(std::span<const std::uint8_t> plain);
  Result<Sealed> protect(std::string_view plain) {
    return protect(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
  }
  // Fails when the value was sealed under another key or was changed.
  Result<WipingBuffer> unprotect(std::span<const std::uint8_t> sealed);

  // Where the key came from, once it was found: "secret service" or "key file" (tests).
  std::string_view key_origin();

  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kNonceSize = 12;
  static constexpr std::size_t kTagSize = 16;
  static constexpr std::string_view kMagic = "SVK1";
  static constexpr std::uint64_t kMaxPlain = 4294967295u;

 private:
  // The key, looked up on first use; a failed lookup is tried again on the next call.
  Result<const WipingBuffer*> key();

  Options options_;
  std::mutex lock_;
  std::optional<WipingBuffer> key_;
  std::string_view origin_;
};

// The key file's place for the current user (XDG_DATA_HOME, else ~/.local/share).
Result<std::filesystem::path> default_key_file();

// The file part of the lookup: reads a 32-byte key from `path`, or makes one there when the file
// does not exist. The file must be a regular file of ours with mode 0600 and nothing else.
Result<WipingBuffer> key_from_file(const std::filesystem::path& path);

}  // namespace sorvik::platform
