// The one result type: a value or an error. It is std::expected where the standard library has
// it; the clang 14 fuzz build's library lacks it, so a small class with the same members stands in.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <version>

#if defined(__cpp_lib_expected)
#include <expected>

namespace sorvik {
// Errors are text unless a caller names another type.
template <class T, class E = std::string>
using Result = std::expected<T, E>;
using std::unexpected;
}  // namespace sorvik

#else
#include <cstdio>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace sorvik {

// Marks a value as an error. In a Result<std::string> both sides are strings, so a bare string
// becomes the value and only this wrapper selects the error.
template <class E>
class unexpected {
 public:
  template <class Err = E>
  requires std::is_constructible_v<E, Err>
  constexpr explicit unexpected(Err&& e) : error_(std::forward<Err>(e)) {}
  constexpr E& error() & noexcept { return error_; }
  constexpr const E& error() const& noexcept { return error_; }
  constexpr E&& error() && noexcept { return std::move(error_); }

 private:
  E error_;
};
// The constructor's own parameter says nothing of E, so this guide supplies it. It takes its
// argument by value, so a string literal gives unexpected<const char*>, which Result then turns
// into its own error type.
template <class E>
unexpected(E) -> unexpected<E>;

namespace detail {
// Ends the process instead of throwing, unlike value() of std::expected.
[[noreturn]] inline void bad_result_access() {
  std::fputs("Sorvik: a result was read the wrong way\n", stderr);
  std::abort();
}
}  // namespace detail

// Holds either a value or an error in the same storage. has_ names the living union member, and
// every constructor, assignment and destroy() relies on it being right.
template <class T, class E = std::string>
class Result {
 public:
  using value_type = T;
  using error_type = E;

  // Union members aren't constructed by themselves, so each constructor builds the chosen one in
  // place.
  Result() requires std::is_default_constructible_v<T> : has_(true) { new (&value_) T(); }
  // Result itself is excluded, or this template could win over the copy constructor for a
  // non-const Result.
  template <class U = T>
  requires(std::is_constructible_v<T, U> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>) Result(U&& v)
      : has_(true) {
    new (&value_) T(std::forward<U>(v));
  }
  // G may differ from E as long as an E can be built from it.
  template <class G>
  Result(const unexpected<G>& u) : has_(false) {
    new (&error_) E(u.error());
  }
  template <class G>
  Result(unexpected<G>&& u) : has_(false) {
    new (&error_) E(std::move(u.error()));
  }
  Result(const Result& o) : has_(o.has_) {
    if (has_) new (&value_) T(o.value_);
    else new (&error_) E(o.error_);
  }
  // The source keeps its has_ and still owns a moved-from member, which its own destructor ends.
  Result(Result&& o) noexcept(std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_constructible_v<E>)
      : has_(o.has_) {
    if (has_) new (&value_) T(std::move(o.value_));
    else new (&error_) E(std::move(o.error_));
  }
  Result& operator=(const Result& o) {
    if (this != &o) {
      // The old member must end while has_ still describes it; only then may the flag change and
      // the new member be built. The self-check above keeps this from destroying the source.
      destroy();
      has_ = o.has_;
      if (has_) new (&value_) T(o.value_);
      else new (&error_) E(o.error_);
    }
    return *this;
  }
  Result& operator=(Result&& o) noexcept(
      std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_constructible_v<E>) {
    if (this != &o) {
      destroy();
      has_ = o.has_;
      if (has_) new (&value_) T(std::move(o.value_));
      else new (&error_) E(std::move(o.error_));
    }
    return *this;
  }
  ~Result() { destroy(); }

  bool has_value() const noexcept { return has_; }
  explicit operator bool() const noexcept { return has_; }
  // The comma expression only gives both branches the same type; bad_result_access() never
  // returns.
  T& value() & { return has_ ? value_ : (detail::bad_result_access(), value_); }
  const T& value() const& { return has_ ? value_ : (detail::bad_result_access(), value_); }
  T&& value() && { return std::move(has_ ? value_ : (detail::bad_result_access(), value_)); }
  E& error() & { return !has_ ? error_ : (detail::bad_result_access(), error_); }
  const E& error() const& { return !has_ ? error_ : (detail::bad_result_access(), error_); }
  E&& error() && { return std::move(!has_ ? error_ : (detail::bad_result_access(), error_)); }
  // Goes through value(), so reading an error this way aborts too, where std::expected leaves it
  // undefined.
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <class U>
  T value_or(U&& other) const& {
    // Copies the held value; the fallback is converted to T only when there is an error.
    return has_ ? value_ : static_cast<T>(std::forward<U>(other));
  }

 private:
  // Leaves has_ as it was, so the caller must build a new member next or be ending the object.
  void destroy() {
    if (has_) value_.~T();
    else error_.~E();
  }
  bool has_;
  union {
    T value_;
    E error_;
  };
};

// With no value to store, the error is a plain member and the compiler's own copy, move and
// destructor suffice. E must be default-constructible, because a success holds an empty one.
template <class E>
class Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() : has_(true) {}
  template <class G>
  Result(const unexpected<G>& u) : has_(false), error_(u.error()) {}
  template <class G>
  Result(unexpected<G>&& u) : has_(false), error_(std::move(u.error())) {}

  bool has_value() const noexcept { return has_; }
  explicit operator bool() const noexcept { return has_; }
  // Returns nothing; its whole effect is to abort on an error.
  void value() const {
    if (!has_) detail::bad_result_access();
  }
  void operator*() const { value(); }
  E& error() & { return has_ ? (detail::bad_result_access(), error_) : error_; }
  const E& error() const& { return has_ ? (detail::bad_result_access(), error_) : error_; }
  E&& error() && { return std::move(has_ ? (detail::bad_result_access(), error_) : error_); }

 private:
  bool has_;
  E error_{};
};

}  // namespace sorvik
#endif

namespace sorvik {

// A failed result with this text.
inline unexpected<std::string> failure(std::string_view text) { return unexpected<std::string>(std::string(text)); }

}  // namespace sorvik
