// The sealed diary store. The front-end encrypts everything; these records only carry the texts
// it made. Older data holds one `Vault`, newer data a `Shelf` of several.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/record.hpp"
#include "records/attachment.hpp"

namespace sorvik {

struct Vault {
  std::uint8_t version = 0;
  std::string salt;
  std::string wrapped;  // the wrapped diary key
  std::string body;
  std::vector<Attachment> files;
  bool operator==(const Vault&) const = default;
};

// One diary of several.
struct Slot {
  std::string id;
  std::optional<std::string> name;
  Vault vault;
  bool operator==(const Slot&) const = default;
};

struct Shelf {
  std::uint8_t version = 0;
  std::vector<Slot> books;
  std::optional<Vault> legacy;  // the earlier single diary, not yet split into slots
  bool operator==(const Shelf&) const = default;
};

// No tag tells the two apart: a value is tried as a `Vault`, then as a `Shelf`, and written as
// the record it holds.
using Diary = std::variant<Vault, Shelf>;

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::Vault> =
    sorvik::json::Record{"Vault",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("version", &sorvik::Vault::version),
                         sorvik::json::field("salt", &sorvik::Vault::salt),
                         sorvik::json::field("wrapped", &sorvik::Vault::wrapped),
                         sorvik::json::field("body", &sorvik::Vault::body),
                         sorvik::json::field("files", &sorvik::Vault::files)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Slot> =
    sorvik::json::Record{"Slot", sorvik::json::Unknown::refuse, sorvik::json::field("id", &sorvik::Slot::id),
                         sorvik::json::field("name", &sorvik::Slot::name).or_default().omit_when(sorvik::json::is_none),
                         sorvik::json::field("vault", &sorvik::Slot::vault)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Shelf> = sorvik::json::Record{
    "Shelf", sorvik::json::Unknown::refuse, sorvik::json::field("version", &sorvik::Shelf::version),
    sorvik::json::field("books", &sorvik::Shelf::books),
    sorvik::json::field("legacy", &sorvik::Shelf::legacy).or_default().omit_when(sorvik::json::is_none)};

template <>
struct sorvik::json::Codec<sorvik::Diary> {
  static void read(TextSource& s, Diary& out);
  static void read(const ValueSource& s, Diary& out);
  static void write(Writer& w, const Diary& v);
};
