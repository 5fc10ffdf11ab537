// What a workspace database file holds: its identification, the creation script and the steps
// that bring an older file to the current version.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sorvik::storage {

inline constexpr std::string_view kDatabaseFileName = "sorvik.sqlite3";
inline constexpr std::int64_t kApplicationId = 1397904971;
inline constexpr std::int64_t kCurrentVersion = 22;

// Run as one batch inside the first save of a new file; leaves it at version 1.
extern const std::string_view kCreationScript;

// One upgrade step: tried when the version read just before it is at most `at_most` (exactly
// `at_most` for the first step); its batch ends by setting `to`.
struct UpgradeStep {
  std::int64_t to;
  std::int64_t at_most;
  bool exactly;
  std::string_view batch;
};
// In the order in which they are tried.
std::span<const UpgradeStep> upgrade_steps();

}  // namespace sorvik::storage
