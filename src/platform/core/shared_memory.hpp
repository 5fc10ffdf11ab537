// Bytes handed to another process by a descriptor instead of through a pipe.
#pragma once

#include <cstdint>
#include <span>

#include "base/fd.hpp"
#include "base/result.hpp"

namespace sorvik::platform {

// A copy of `bytes` in anonymous memory of exactly their size, sealed so that nobody can change,
// shrink or grow it any more: a receiver may map it without fearing that it changes under it.
// Closed on exec.
Result<Fd> sealed_copy(std::span<const std::uint8_t> bytes, const char* name);

}  // namespace sorvik::platform
