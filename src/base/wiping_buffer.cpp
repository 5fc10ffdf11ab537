/*
 * Keeps bytes in a vector whose old memory is zeroed before it is released. append() and
 * push_back() call grow() first, so the vector never reallocates by itself and leaves an unwiped
 * block behind. Assignment, growth and destruction go through wipe(), which uses wipe_bytes() so
 * that the zeroing is not optimised away.
 */
#include "base/wiping_buffer.hpp"

#include <cstring>
#include <new>

namespace sorvik {

void wipe_bytes(void* data, std::size_t size) {
  // An empty vector may give a null pointer, which memset must not receive even with size 0.
  if (size == 0) return;
  std::memset(data, 0, size);
  // The barrier makes the stores observable, so they are not removed as dead.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

WipingBuffer& WipingBuffer::operator=(const WipingBuffer& other) {
  if (this != &other) {
    wipe();
    append(other.view());
  }
  return *this;
}

WipingBuffer& WipingBuffer::operator=(WipingBuffer&& other) noexcept {
  if (this != &other) {
    wipe();
    std::vector<char>().swap(bytes_);
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

WipingBuffer::~WipingBuffer() { wipe(); }

void WipingBuffer::wipe() {
  std::size_t len = bytes_.size();
  std::size_t cap = bytes_.capacity();
  char* p = bytes_.data();
  // The spare capacity first, then the content.
  if (cap > len) wipe_bytes(p + len, cap - len);
  wipe_bytes(p, len);
  bytes_.clear();
}

// Capacity doubles, with need and 32 as lower bounds: from 32, a need of 33 gives 64 and a need of
// 200 gives 200.
void WipingBuffer::grow(std::size_t need) {
  if (need <= bytes_.capacity()) return;
  std::size_t cap = bytes_.capacity() * 2;
  if (cap < need) cap = need;
  if (cap < 32) cap = 32;
  std::vector<char> next;
  next.reserve(cap);
  next.insert(next.end(), bytes_.begin(), bytes_.end());
  // The content is already in next, so the old block can be zeroed; after the swap it is freed
  // together with next.
  wipe();
  bytes_.swap(next);
}

void WipingBuffer::reserve(std::size_t n) { grow(n); }

void WipingBuffer::append(std::string_view text) {
  grow(bytes_.size() + text.size());
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void WipingBuffer::push_back(char c) {
  grow(bytes_.size() + 1);
  bytes_.push_back(c);
}

void wipe_all(std::vector<WipingBuffer>& list) {
  for (WipingBuffer& b : list) b.wipe();
  std::size_t spare = (list.capacity() - list.size()) * sizeof(WipingBuffer);
  // Covers the unused slots only: with capacity 4 and 3 buffers, one slot is zeroed.
  if (spare) wipe_bytes(list.data() + list.size(), spare);
  list.clear();
}

}  // namespace sorvik
