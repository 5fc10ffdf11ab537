// Bytes that are zeroed over their whole capacity before the memory goes back: passwords and
// the passphrases built from them live only here.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sorvik {

class WipingBuffer {
 public:
  WipingBuffer() = default;
  explicit WipingBuffer(std::string_view text) { append(text); }
  WipingBuffer(const WipingBuffer& other) { append(other.view()); }
  WipingBuffer(WipingBuffer&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  WipingBuffer& operator=(const WipingBuffer& other);
  WipingBuffer& operator=(WipingBuffer&& other) noexcept;
  ~WipingBuffer();

  void append(std::string_view text);
  void push_back(char c);
  void reserve(std::size_t n);
  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::size_t capacity() const { return bytes_.capacity(); }
  bool empty() const { return bytes_.empty(); }
  bool operator==(const WipingBuffer& other) const { return view() == other.view(); }

  // Zeroes every byte up to the capacity, then sets the length to 0; the allocation stays.
  void wipe();

 private:
  // Growth goes through a wiped copy, so no old allocation is released with bytes in it.
  void grow(std::size_t need);
  std::vector<char> bytes_;
};

// Zeroes memory in a way the optimiser may not drop.
void wipe_bytes(void* data, std::size_t size);

// Wipes each buffer and the list's own spare storage, then empties it.
void wipe_all(std::vector<WipingBuffer>& list);

}  // namespace sorvik
