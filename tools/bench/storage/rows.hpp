// Every row the load reads, taken as texts and numbers with bare SQLCipher calls: the floor the
// load and the backup are measured against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sqlite/sqlite.hpp"

namespace sorvik::bench {

struct Rows {
  std::vector<std::string> texts;
  std::int64_t sum = 0;
  bool operator==(const Rows&) const = default;
};

inline Rows read_rows(sqlite::Connection& c) {
  Rows out;
  out.texts.reserve(200000);
  auto read_all = [&](const char* sql) {
    auto st = c.prepare(sql);
    if (!st) return;
    while (*st->step()) {
      for (int i = 0; i < 16; ++i) {
        if (st->is_null(i)) continue;
        auto t = st->text(i);
        if (t.empty()) out.sum += st->integer(i);
        else out.texts.emplace_back(t);
      }
    }
  };
  read_all("SELECT current_board,design,personal FROM workspace WHERE id=1");
  read_all("SELECT id,name,at,recurrence,next_at FROM personal_alarms ORDER BY rowid");
  read_all("SELECT pos,name,symbol,favorite,color,bin,uid FROM boards ORDER BY pos");
  read_all("SELECT board,pos,name,color,stage,collapsed,bin FROM lanes ORDER BY board,pos");
  read_all("SELECT id,lane,name,tag,priority,due,description,art,steps,bin,details FROM tasks ORDER BY board,pos");
  read_all("SELECT id,length(content) FROM attachments ORDER BY id");
  return out;
}

}  // namespace sorvik::bench
