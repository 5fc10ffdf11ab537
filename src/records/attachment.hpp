// The description of one stored file: a task's attachment, a notes entry's file or a diary blob.
// The content lives apart, under `id`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/record.hpp"

namespace sorvik {

struct Attachment {
  std::string id;
  std::string name;
  std::uint32_t size = 0;
  std::string thumb;                // a JPEG data URL, or empty
  std::optional<std::string> mime;  // the array form still needs its element
  bool operator==(const Attachment&) const = default;
};

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::Attachment> =
    sorvik::json::Record{"Attachment",
                         sorvik::json::Unknown::skip,
                         sorvik::json::field("id", &sorvik::Attachment::id),
                         sorvik::json::field("name", &sorvik::Attachment::name),
                         sorvik::json::field("size", &sorvik::Attachment::size),
                         sorvik::json::field("thumb", &sorvik::Attachment::thumb),
                         sorvik::json::field("mime", &sorvik::Attachment::mime).omit_when(sorvik::json::is_none)};

// Compiled once, in attachment.cpp.
template <>
struct sorvik::json::Codec<sorvik::Attachment> : sorvik::json::Compiled<sorvik::Attachment> {};
extern template struct sorvik::json::Compiled<sorvik::Attachment>;
