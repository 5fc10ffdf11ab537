// One running copy per program folder: an flock on a file in the user's runtime folder, and a UNIX
// socket beside it through which a second start wakes the running copy.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "base/result.hpp"

namespace sorvik::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  ~UniqueFd();
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Our folder in the user's runtime folder ($XDG_RUNTIME_DIR, else the user cache folder): made
// 0700 when missing; refused when it is a link or belongs to another user.
Result<std::filesystem::path> runtime_folder();
// The same check for a given base folder (tests).
Result<std::filesystem::path> runtime_folder_in(const std::filesystem::path& base);

struct InstancePlaces {
  std::filesystem::path lock;    // "local.sorvik.desktop.<key>.lock"
  std::filesystem::path socket;  // "<key>.sock"
};
InstancePlaces instance_places(const std::filesystem::path& folder, std::uint64_t key);

struct FirstCopy {
  UniqueFd lock;  // held for the whole run
};
struct HandedOver {};
struct ClaimError {
  std::string text;
};
using Claim = std::variant<FirstCopy, HandedOver, ClaimError>;

struct ClaimTiming {
  std::chrono::milliseconds deadline{12000};
  std::chrono::milliseconds pause{80};
};

// First copy; or handed over (another copy runs and was woken, or runs and the tray flag is set);
// or an error text.
Claim claim_single_instance(const InstancePlaces& places, std::uint64_t key, bool tray, ClaimTiming timing = {});

// The wake message: 8 bytes "SRVKWAKE" and the key, little-endian.
std::array<std::uint8_t, 16> wake_message(std::uint64_t key);
// A wake is taken only from the same user and with our key.
bool wake_accepted(uid_t self, uid_t peer, std::span<const std::uint8_t> message, std::uint64_t key);

// The running copy's end of the socket, served from the GLib main context of the calling thread's
// default context. `on_wake` runs there for every accepted wake.
class WakeListener {
 public:
  static Result<std::unique_ptr<WakeListener>> start(const InstancePlaces& places, std::uint64_t key,
                                                     std::function<void()> on_wake);
  ~WakeListener();
  WakeListener(const WakeListener&) = delete;
  WakeListener& operator=(const WakeListener&) = delete;

  struct Impl;

 private:
  explicit WakeListener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sorvik::platform
