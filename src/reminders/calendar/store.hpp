// The calendar store: "calendars.sqlite3" in the active data folder, one connection per
// request, every address, feed text and preference sealed for the current user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "json/json.hpp"
#include "platform/core/data_protector.hpp"
#include "platform/core/http.hpp"
#include "reminders/calendar/request.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::calendar {

inline constexpr std::string_view kFileName = "calendars.sqlite3";

// What a request uses besides its folder; tests put their own key and limits here.
struct Context {
  platform::DataProtector* protector = nullptr;  // none: the current user's
  platform::HttpLimits limits;
};

// Opens (making it when missing) and prepares the calendar database.
Result<sqlite::Connection> open_calendar_db(const std::filesystem::path& path);

enum class Direction : std::uint8_t { protect, unprotect };

// Seals or opens bytes for the current user; kOtherUser when that fails.
Result<std::vector<std::uint8_t>> protect_data(platform::DataProtector& protector, std::span<const std::uint8_t> bytes,
                                               Direction direction);
// Opens a sealed value that must be UTF-8 text (kUnavailable when it is not).
Result<WipingBuffer> unprotect_text(platform::DataProtector& protector, std::span<const std::uint8_t> sealed);

// The sealed `data` of one feed; no row is the binding's no-row error.
Result<std::vector<std::uint8_t>> read_feed_data(sqlite::Connection& db, std::int64_t id);
// Answers the number of rows removed.
Result<std::int64_t> delete_feed(sqlite::Connection& db, std::int64_t id);

// Keeps a preference value under `name`; answers the number of changed rows.
Result<std::int64_t> save_calendar_state(sqlite::Connection& db, platform::DataProtector& protector,
                                         std::string_view name, const json::Value& value);

// Carries out one request against the folder's calendar database.
Result<json::Value> handle_calendar_request(const std::filesystem::path& folder, Request request,
                                            const Context& context = {});

// The body of the command's blocking task: the handler's answer, or its failure's text; an
// exception anywhere in it gives kFailed.
Result<json::Value> run_calendar_request(const std::filesystem::path& folder, Request request,
                                         const Context& context = {});

}  // namespace sorvik::calendar
