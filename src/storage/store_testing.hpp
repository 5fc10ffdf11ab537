// Helpers of the store tests: a per-user folder and a program folder in a temporary place, and
// small workspaces that pass validation.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/wiping_buffer.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "platform/core/testing_folder.hpp"
#include "records/workspace.hpp"
#include "storage/store.hpp"

namespace sorvik::storage::testing {

// A workspace with one board whose one task is named `task`.
inline std::string workspace_json(std::string_view task, bool close_to_tray = false) {
  std::string design = R"({"light":false,"compact":false,"covers":true,"key":"#8062ee","hidden":false)";
  if (close_to_tray) design += R"(,"closeToTray":true)";
  design += "}";
  return R"({"version":1,"current":0,"design":)" + design +
         R"(,"boards":[{"id":"b1","name":"Доска","symbol":"board","fav":false,)"
         R"("cols":[{"name":"Сделать","color":"","stage":"todo","collapsed":false}],)"
         R"("items":[{"id":"t1","name":")" +
         std::string(task) +
         R"(","col":0,"tag":"","p":0,"due":"","desc":"","art":"","steps":[]}]}],)"
         R"("personal":{"start":"board","inbox":[],"notes":[],"days":{},"sessions":[]},"reminders":[]})";
}

inline Workspace workspace(std::string_view task) {
  auto v = json::parse(workspace_json(task));
  EXPECT_TRUE(static_cast<bool>(v)) << v.error();
  auto ws = json::read_value<Workspace>(*v);
  EXPECT_TRUE(static_cast<bool>(ws)) << ws.error();
  return *ws;
}

inline std::string task_of(const Workspace& ws) { return ws.boards.at(0).items.at(0).name; }

// The default folder is "<tmp>/home/data", the program folder "<tmp>/program".
struct Folders {
  platform::TempFolder root;
  std::filesystem::path default_folder = root / "home" / "data";
  std::filesystem::path program_folder = root / "program";
  Folders() { std::filesystem::create_directories(program_folder); }
  std::filesystem::path database() const { return default_folder / "sorvik.sqlite3"; }
  std::filesystem::path backups() const { return default_folder / "backups"; }
  Store open() const {
    auto s = create_store(default_folder, program_folder);
    EXPECT_TRUE(s.has_value()) << s.error();
    return std::move(*s);
  }
};

inline WipingBuffer pw(std::string_view text) { return WipingBuffer(text); }

}  // namespace sorvik::storage::testing
