// The valid workspace the tests mutate: the front-end model's fixture, read through the records.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "json/record.hpp"
#include "records/workspace.hpp"

namespace sorvik::storage::testing {

inline const Workspace& fixture_workspace() {
  static const Workspace ws = [] {
    std::ifstream in(SORVIK_SOURCE_DIR "/web/model/fixtures/workspace.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto tree = json::parse(text.str());
    if (!tree) ADD_FAILURE() << "fixture: " << tree.error();
    auto read = json::read_value<Workspace>(*tree);
    if (!read) ADD_FAILURE() << "fixture: " << read.error();
    return read ? *read : Workspace{};
  }();
  return ws;
}

}  // namespace sorvik::storage::testing
