/*
 * Builds the byte block sent to a shot window. build_frame first checks the geometry against the
 * limits and against the pixel source, then has header_json write the header, because the total
 * size depends on the header's length. Only after one allocation succeeds are the length, header
 * and converted pixels copied in. The functions share no state, and each refusal is returned
 * before any pixel is read.
 */
#include "shot/frame.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "json/writer.hpp"

namespace sorvik::shot {
namespace {

void write_rect(json::Writer& w, const ScreenRect& r) {
  w.begin_object();
  w.key("x");
  w.number(static_cast<std::int64_t>(r.x));
  w.key("y");
  w.number(static_cast<std::int64_t>(r.y));
  w.key("w");
  w.number(static_cast<std::int64_t>(r.w));
  w.key("h");
  w.number(static_cast<std::int64_t>(r.h));
  w.end_object();
}

void write_rects(json::Writer& w, const std::vector<ScreenRect>& rects) {
  w.begin_array();
  for (const auto& r : rects) write_rect(w, r);
  w.end_array();
}

}  // namespace

// The subtraction runs in 64 bits, so 32-bit edges cannot overflow it: -2147483648 to 2147483647
// gives 4294967295, clamped to 2147483647. A reversed span stays negative.
std::int32_t span(std::int64_t from, std::int64_t to) {
  std::int64_t d = to - from;
  d = std::clamp<std::int64_t>(d, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(d);
}

bool is_shot_mode(std::string_view mode) {
  return mode == "all" || mode == "window" || mode == "screen" || mode == "area";
}

// The side checks come first and stop the evaluation, so the product is at most 16384 * 16384 and
// cannot overflow. 16384 x 2441 is 39,993,344 pixels and passes; one more row gives 40,009,728 and
// fails.
bool within_limits(std::int64_t w, std::int64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

std::string header_json(const CaptureInfo& info) {
  json::Writer w(json::Keys::declared);
  w.begin_object();
  w.key("mode");
  w.string(info.mode);
  w.key("bounds");
  write_rect(w, info.bounds);
  w.key("monitors");
  write_rects(w, info.monitors);
  w.key("windows");
  write_rects(w, info.windows);
  w.key("pointer");
  w.begin_array();
  w.number(static_cast<std::int64_t>(info.pointer.x));
  w.number(static_cast<std::int64_t>(info.pointer.y));
  w.end_array();
  w.end_object();
  return w.take();
}

void bgrx_to_rgba(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
  // Whole words, so the compiler turns the loop into vector shuffles.
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t p;
    // memcpy instead of a pointer cast, because the output starts after a header of arbitrary
    // length and may be unaligned.
    std::memcpy(&p, from + i * 4, 4);
    // Swaps bits 0-7 with 16-23, keeps green and overwrites the x byte. Bytes 1, 2, 3, 9 load as
    // 0x09030201 on a little-endian machine, become 0xff010203 and are stored as 3, 2, 1, 255.
    std::uint32_t q = ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16) | 0xff000000u;
    std::memcpy(to + i * 4, &q, 4);
  }
}

Result<Bytes> build_frame(const CaptureInfo& info, const BgrxImage& pixels) {
  const auto w = static_cast<std::int64_t>(info.bounds.w), h = static_cast<std::int64_t>(info.bounds.h);
  if (!within_limits(w, h)) return unexpected(std::string(kTooLarge));
  // A stride above w * 4 is accepted as padding; a smaller one would make the row copies overlap
  // the next row or run past the end.
  if (pixels.width != info.bounds.w || pixels.height != info.bounds.h ||
      pixels.stride < static_cast<std::size_t>(w) * 4)
    return unexpected(std::string("Снимок не совпал с размером рабочего стола."));
  const std::string header = header_json(info);
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  const std::size_t total = 4 + header.size() + row * static_cast<std::size_t>(h);
  Bytes frame;
  try {
    frame.resize(total);
  } catch (const std::bad_alloc&) {
    return unexpected(std::string(kNoMemory));
  }
  const auto n = static_cast<std::uint32_t>(header.size());
  // Low byte first whatever the machine's order: a length of 300 (0x012C) is written as 2C 01 00
  // 00.
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(n >> (8 * i));
  std::memcpy(frame.data() + 4, header.data(), header.size());
  std::uint8_t* out = frame.data() + 4 + header.size();
  // Without padding the picture is one continuous run; otherwise each row starts at its own stride
  // offset and the padding is left out of the frame.
  if (pixels.stride == row) {
    bgrx_to_rgba(pixels.data, out, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  } else {
    for (std::int64_t y = 0; y < h; ++y)
      bgrx_to_rgba(pixels.data + static_cast<std::size_t>(y) * pixels.stride, out + static_cast<std::size_t>(y) * row,
                   static_cast<std::size_t>(w));
  }
  return frame;
}

}  // namespace sorvik::shot
